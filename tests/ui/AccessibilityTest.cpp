// What a screen reader finds: a role and a name for every control, the radio buttons as radio
// buttons whose actions go the player's way, no text of a hidden box, the prompt on the answer
// box, and each dialog with the role a reader presents it by. The events that reach a reader need
// a real bridge: tests/e2e/orca_speech.py judges what Orca speaks of them.

#include "GameFixture.h"

#include "Accessible.h"
#include "AccessibleCalls.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

// Action names in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

using Texts = std::array<std::string, 4>;

// Each sentence has exactly five words, the fewest the "Go" check accepts. No sentence is part of
// another, so MentionsAny can search for them as plain substrings without one standing in for
// another.
const Texts sentences{"one two three four five", "six seven eight nine ten", "a b c d e", "f g h i j"};

// Qt makes the interface on first request and keeps it in its own cache, so callers must not
// delete it. The result can be null for an object Qt has no interface for; the callers here use it
// unchecked except in EveryControlIsReadAsWhatItIs, which asserts it first.
QAccessibleInterface* Accessible(const vcl::TControl* control)
{
    return QAccessible::queryAccessibleInterface(control->Widget());
}

// A null interface reads as an empty text, so a comparison fails with a message instead of
// crashing the run. The text comes back as UTF-8.
std::string Text(QAccessibleInterface* accessible, QAccessible::Text which)
{
    return accessible ? accessible->text(which).toStdString() : std::string();
}

// Every interface under the root, the root included.
void Walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit)
{
    // The parent is visited before its children, depth first. Neither the root nor a child is
    // tested for null, so the caller passes an interface that exists.
    visit(root);
    for (int i = 0; i < root->childCount(); ++i)
        Walk(root->child(i), visit);
}

// What a reader says when a dialog appears: its name and description, then the text of each
// label it shows.
std::vector<std::string> Heard(QWidget* window)
{
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(window);
    std::vector<std::string> heard;
    // The name is taken before the description, and an empty one adds no entry. A window with
    // neither gives a list that starts with its labels.
    for (QAccessible::Text which : {QAccessible::Name, QAccessible::Description}) {
        if (!Text(dialog, which).empty())
            heard.push_back(Text(dialog, which));
    }
    // Just the window's direct children are looked at. A label that is hidden or has no name is
    // skipped, so the list holds what a reader could speak at that moment, in the order of the
    // tree.
    for (int i = 0; i < dialog->childCount(); ++i) {
        QAccessibleInterface* child = dialog->child(i);
        if (child->role() == QAccessible::StaticText && !child->state().invisible && !Text(child, QAccessible::Name).empty())
            heard.push_back(Text(child, QAccessible::Name));
    }
    return heard;
}

// Ten passes, the first turning rows 1, 2, 3, 4 into 2, 3, 4, 1, the other nine leaving
// everything in place.
std::deque<int> RotationDraws()
{
    // The list holds 61 draws: the first seven make the rotation, and the 54 after them are six
    // for each of the nine passes that change nothing. With it the recall phase asks for
    // sentences[1] as number 1, which the tests below type as the right answer.
    std::deque<int> draws{0, 0, 0, 0, 1, 1, 1};
    draws.insert(draws.end(), 54, 1);
    return draws;
}

// Looks for a whole sentence inside the text, so a text that holds just some words of one is not
// reported. An empty string in the list would be found in every text.
bool MentionsAny(const std::string& text, const Texts& of)
{
    return std::any_of(of.begin(), of.end(), [&](const std::string& s) { return text.find(s) != std::string::npos; });
}

// The action must be listed before it is performed, so a control that does not offer it fails by
// the action's name. The ASSERT macros return from this function alone; the test step that called
// it goes on with its next statement.
void DoAction(const vcl::TControl* control, const QString& action)
{
    QAccessibleInterface* accessible = Accessible(control);
    ASSERT_TRUE(accessible->actionInterface());
    ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(action)) << action.toStdString();
    accessible->actionInterface()->doAction(action);
}

} // namespace

// Compares a table of controls with what their interfaces report, then checks labels, shortcuts
// and the radio buttons' states, and last walks the children of four windows to see which objects
// a reader can reach.
TEST_F(GameTest, EveryControlIsReadAsWhatItIs)
{
    // One row of the table: the control and the role, name and description its interface has to
    // report. An empty description is compared too, so a stray one fails the test.
    struct Expected {
        const vcl::TControl* control;
        QAccessible::Role role;
        std::string name;
        std::string description;
    };
    // Labels take different roles by their use: Label1 and Label3 read as separators, Label9 as
    // static text. Likewise Form1 reads as a window but Form3 as a dialog.
    const Expected table[] = {
        {Form1->RadioButton1, QAccessible::RadioButton, "Enter Four Sentences", ""},
        {Form1->RadioButton2, QAccessible::RadioButton, "Go", ""},
        {Form1->Button1, QAccessible::Button, "Click Me", ""},
        {Form1->Button4, QAccessible::Button, "Click Me", ""},
        {Form1->Button6, QAccessible::Button, "Help", ""},
        {Form1->Edit3, QAccessible::EditableText, "Sentence 3", ""},
        {Form1->Edit5, QAccessible::EditableText, "Answer", ""},
        {Form1->Image2, QAccessible::Graphic, "Row 2", ""},
        {Form1->Image6, QAccessible::Graphic, "Arrow pointing to Help", ""},
        {Form1->Label1, QAccessible::Separator, "Line under row 1", ""},
        {Form1->Label3, QAccessible::Separator, "Line under row 3", ""},
        {Form1->Label9, QAccessible::StaticText, "Enter Four Sentences      Then Click Go", ""},
        {Form4->Button1, QAccessible::Button, "Ok", ""},
        {Form3->Button1, QAccessible::Button, "Exit", ""},
        {Form1, QAccessible::Window, "Mnemox", ""},
        {Form3, QAccessible::Dialog, "Help", ""},
    };
    // The null check is an ASSERT because the lines after it use the interface; a missing one ends
    // the test here, with the control's name in the message. The other checks go on, so one run
    // shows each row that differs.
    for (const Expected& e : table) {
        QAccessibleInterface* accessible = Accessible(e.control);
        ASSERT_TRUE(accessible) << e.control->Name();
        EXPECT_EQ(accessible->role(), e.role) << e.control->Name();
        EXPECT_EQ(Text(accessible, QAccessible::Name), e.name) << e.control->Name();
        EXPECT_EQ(Text(accessible, QAccessible::Description), e.description) << e.control->Name();
    }
    // Each row's button is labelled by its row's number.
    const std::pair<const vcl::TControl*, std::string> labelled[] = {
        {Form1->Button1, "Row 1"}, {Form1->Button4, "Row 4"}};
    // The relation is asked from the button's side and returns the objects that label it. Exactly
    // one is required, which also makes the front() on the next line valid.
    for (const auto& [control, label] : labelled) {
        const auto relations = Accessible(control)->relations(QAccessible::Label);
        ASSERT_EQ(relations.size(), 1) << control->Name();
        EXPECT_EQ(Text(relations.front().first, QAccessible::Name), label) << control->Name();
    }
    // A shortcut is reported as a key binding of the press action, while the names in the table
    // above carry no mark for it: "Exit" has Alt+X and "Ok" has Alt+K. A button without a shortcut
    // must give an empty list.
    const QString press = QAccessibleActionInterface::pressAction();
    EXPECT_EQ(Accessible(Form3->Button1)->actionInterface()->keyBindingsForAction(press), QStringList{"Alt+X"});
    EXPECT_EQ(Accessible(Form4->Button1)->actionInterface()->keyBindingsForAction(press), QStringList{"Alt+K"});
    EXPECT_TRUE(Accessible(Form1->Button6)->actionInterface()->keyBindingsForAction(press).isEmpty());
    // Before any input the first radio button is the selected one. Both must be checkable, or a
    // reader could not tell an unselected radio button from a control that has no such state.
    EXPECT_TRUE(Accessible(Form1->RadioButton1)->state().checked);
    EXPECT_TRUE(Accessible(Form1->RadioButton1)->state().checkable);
    EXPECT_FALSE(Accessible(Form1->RadioButton2)->state().checked);
    EXPECT_TRUE(Accessible(Form1->RadioButton2)->state().checkable);

    // The tree of each window: every object in it has a name, and the patches of colour (the
    // row marks and the recall panel) are not in it.
    const vcl::TForm* forms[] = {Form1, shufflemessage, Form3, Form4};
    // Collects the objects of all four windows, so that the counts after the loop can show both
    // that a control is absent and that none turns up twice.
    std::vector<QObject*> found;
    for (const vcl::TForm* form : forms) {
        QAccessibleInterface* window = Accessible(form);
        // For each child, child() and indexOfChild() must agree and the parent must be the window
        // itself, since a reader moves down, sideways and up by these calls. A mismatch would lose
        // its place in the tree.
        for (int i = 0; i < window->childCount(); ++i) {
            QAccessibleInterface* child = window->child(i);
            ASSERT_TRUE(child) << form->Name() << " child " << i;
            EXPECT_EQ(window->indexOfChild(child), i) << form->Name();
            EXPECT_EQ(child->parent()->object(), form->Widget()) << form->Name();
            found.push_back(child->object());
            // The control is needed just for the failure message, which gtest evaluates only when
            // the check fails.
            const vcl::TControl* control = vcl::TControl::FromWidget(qobject_cast<QWidget*>(child->object()));
            EXPECT_FALSE(Text(child, QAccessible::Name).empty()) << form->Name() << "." << control->Name();
        }
    }
    // The element type of the list is written out so that pointers to different control classes
    // can stand together, as labels, an edit box and a memo do in the second list. The first list
    // must be found nowhere, the second exactly once each over the four windows.
    for (const vcl::TControl* mark : std::initializer_list<const vcl::TControl*>{Form1->Label4, Form1->Label5, Form1->Label6, Form1->Label7, Form1->Label8})
        EXPECT_EQ(std::count(found.begin(), found.end(), mark->Widget()), 0) << mark->Name();
    for (const vcl::TControl* shown : std::initializer_list<const vcl::TControl*>{Form1->Label9, Form1->Edit1, Form1->questionlabel, Form3->Memo1})
        EXPECT_EQ(std::count(found.begin(), found.end(), shown->Widget()), 1) << shown->Name();
}

// Pressing or toggling a radio button over the accessibility bus is the player's press.
class RadioActionTest : public GameFixture, public ::testing::WithParamInterface<QString> {
protected:
    // Runs before each test body, so the steps and the direct uses of Form1 there find a started
    // game.
    void SetUp() override { Start(); }
    // The test parameter is the action's name, so the same script runs once with press and once
    // with toggle. Toggling the selected button must therefore behave like pressing it and not
    // uncheck it.
    void Act(const vcl::TControl* control) { DoAction(control, GetParam()); }
    // Compares the program's own state with what the accessibility interface reports, for both
    // buttons, so the two views cannot drift apart unseen. Pass 1 or 2; with another number it
    // would expect neither button to be selected.
    void ExpectSelected(int which)
    {
        EXPECT_EQ(Form1->RadioButton1->Checked(), which == 1);
        EXPECT_EQ(Form1->RadioButton2->Checked(), which == 2);
        EXPECT_EQ(Accessible(Form1->RadioButton1)->state().checked, which == 1);
        EXPECT_EQ(Accessible(Form1->RadioButton2)->state().checked, which == 2);
    }
};

// One script leads through five uses of the action: on the button already selected, "Go" with a
// sentence too short, "Go" with good sentences, the first button while a flash holds the main
// window back, and the first button with the main window free again.
TEST_P(RadioActionTest, SelectsAsAPressDoesAndNeverUnchecks)
{
    // The steps are chained onto h and carried out by h.Play() at the end, so a check that belongs
    // to a moment of the game sits in a Do step. The In and InMessageBox steps name the window the
    // script has to be in before it goes on.
    h.Click(Form1->Button1)
        .Type("Too short")
        .Do("on the selected one", [&] { Act(Form1->RadioButton1); })
        .In(Form1)
        .Do("nothing changed", [&] {
            // The box still open with its text shows that an action on the selected button starts
            // no reset, which would have emptied it as the last step of this test does.
            ExpectSelected(1);
            EXPECT_EQ(Form1->Edit1->Text(), "Too short");
            EXPECT_TRUE(Form1->Edit1->Visible());
        })
        .In(Form1)
        .Do("Go with a short sentence", [&] { Act(Form1->RadioButton2); })
        .InMessageBox()
        .Do("the check's message", [&] {
            // "Too short" has two words and the other rows none, so the check complains. While its
            // message is up "Go" is still the selected button; the spring back comes after the box
            // has closed, which is why the script waits 1 ms before it looks again.
            ExpectSelected(2);
            EXPECT_EQ(h.MessageTexts(), (std::vector<std::string>{"All sentences must be at least 5 words"}));
        })
        .InMessageBox()
        .Press(Qt::Key_Return)
        .Wait(1)
        .In(Form1)
        .Do("sprung back", [&] {
            // The first button is selected again but the sentence is still there: a selection that
            // springs back must not count as the player's wish to start over.
            ExpectSelected(1);
            EXPECT_EQ(Form1->Edit1->Text(), "Too short");
        });
    // Replaces the short text with four sentences of five words, so the next "Go" passes the check
    // and leads to the shuffle instead of a message.
    TypeSentences(sentences);
    h.In(Form1).Do("Go with four good sentences", [&] { Act(Form1->RadioButton2); })
        .In(shufflemessage)
        .Do("the shuffle's flash", [&] {
            // The flash is up and the game already counts as being played, with "Go" still
            // selected. This tells a "Go" that was accepted from one that springs back.
            EXPECT_EQ(shufflemessage->Label1->Caption(), "Shuffling Words");
            EXPECT_TRUE(GameState.playing);
            ExpectSelected(2);
        })
        .In(Form1)
        .Do("the recall phase", [&] {
            // The answer box has the focus without a click, so the Type step that follows writes
            // straight into it.
            EXPECT_TRUE(Form1->Edit5->Visible());
            EXPECT_TRUE(Form1->Edit5->Focused());
            ExpectSelected(2);
        })
        .Type("wrong")
        .Press(Qt::Key_Return)
        .In(shufflemessage)
        .Do("Enter Four Sentences while a verdict is up", [&] { Act(Form1->RadioButton1); })
        .In(Form1)
        .Do("the main window took no input", [&] {
            // The wrong answer moved the game on from number 1 to number 2, but the action sent
            // during the verdict had no effect: had it been obeyed, playing would be false and the
            // first button selected.
            EXPECT_TRUE(GameState.playing);
            EXPECT_EQ(GameState.currentNumber, 2);
            ExpectSelected(2);
        })
        .In(Form1)
        .Do("Enter Four Sentences", [&] { Act(Form1->RadioButton1); })
        .In(Form1)
        .Do("the reset", [&] {
            // The same action, now that no flash is up, ends the game: the answer box goes and the
            // four sentences are emptied.
            EXPECT_FALSE(GameState.playing);
            EXPECT_FALSE(Form1->Edit5->Visible());
            EXPECT_EQ(Sentences(), (Texts{"", "", "", ""}));
            ExpectSelected(1);
        });
    h.Play();
    // One message in the whole script, from the first "Go". A second would mean that the four good
    // sentences were refused too.
    EXPECT_EQ(h.MessageTexts().size(), 1u);
}

// A reader's press on "Enter Four Sentences" in the millisecond after the message of a failed
// "Go" has closed comes after the spring-back, as a click does: it finds its button selected and
// clears no sentence.
TEST_P(RadioActionTest, PressBeforeTheSpringBackComesAfterIt)
{
    // The second click on Button1 closes the box, which puts the sentence's words on the button.
    // No In or Wait step stands between Return and the action, so it falls in the gap while Timer1
    // is still running.
    h.Click(Form1->Button1)
        .Type("Too short")
        .Click(Form1->Button1)
        .Click(Form1->RadioButton2)
        .InMessageBox()
        .Press(Qt::Key_Return)
        .Do("0 ms after the box", [&] {
            // Makes sure the action really comes before the spring back; with the timer already
            // off the test would prove nothing about the order.
            EXPECT_TRUE(Form1->Timer1->Enabled());
            Act(Form1->RadioButton1);
        })
        .In(Form1)
        .Do("sprung back, nothing reset", [&] {
            // Timer1 has run and suppressReset is cleared again, so a later press can reset. The
            // text and the caption made from it, "Too short" as "short too", are both kept, which
            // a reset in between would have undone for the text.
            EXPECT_FALSE(Form1->Timer1->Enabled());
            EXPECT_FALSE(GameState.suppressReset);
            ExpectSelected(1);
            EXPECT_EQ(Form1->Edit1->Text(), "Too short");
            EXPECT_EQ(Form1->Button1->Caption(), "short too");
        });
    h.Play();
}

// The action's name becomes the ending of the test's name, so a failure shows which action was
// used. gtest needs these endings to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(PressAndToggle, RadioActionTest,
                         ::testing::Values(QAccessibleActionInterface::pressAction(),
                                           QAccessibleActionInterface::toggleAction()),
                         [](const auto& info) { return info.param.toStdString(); });

// Presses buttons through their interfaces in three situations: where a click would work, on a
// hidden button, and on a button behind a modal window. The last two must change nothing.
TEST_F(GameTest, PressOnAButtonIsAClick)
{
    const QString press = QAccessibleActionInterface::pressAction();
    // Button2 opens row 2 here, and the box is looked at again at the end. That it is still open
    // shows that the presses in between did not reach the main window's rows.
    h.Do("press Click Me", [&] { DoAction(Form1->Button2, press); })
        .In(Form1)
        .Do("row 2 open", [&] {
            EXPECT_TRUE(Form1->Edit2->Visible());
            EXPECT_TRUE(Form1->Edit2->Focused());
        })
        .In(Form1)
        .Do("press the hidden Enter Match", [&] { Accessible(Form1->Button5)->actionInterface()->doAction(press); })
        .In(Form1)
        .Do("press Help", [&] { DoAction(Form1->Button6, press); })
        .In(Form3)
        .Do("press Click Me of row 1 behind the help", [&] { DoAction(Form1->Button1, press); })
        .In(Form3)
        .Do("press Exit", [&] { DoAction(Form3->Button1, press); })
        .In(Form1)
        .Do("help closed, row 2 still open", [&] {
            // Button1 was pressed while the help was up. Had that press been taken, or kept until
            // the help closed, row 1 would be open now.
            EXPECT_FALSE(Form3->Visible());
            EXPECT_TRUE(Form1->Edit2->Visible());
            EXPECT_FALSE(Form1->Edit1->Visible()); // the main window took no input
        });
    h.Play();
    // Counted after the script has ended: two entries mean the help came up once and went once, so
    // a single press neither opened it twice nor left it open.
    EXPECT_EQ(h.LogOf("Form3").size(), 2u); // shown once, hidden once
    EXPECT_TRUE(h.Messages().empty());
    EXPECT_EQ(GameState.currentNumber, 0); // Enter Match did not run
}

// Searches the trees of the main window and the help for the sentences while they are to be
// recalled, then follows row 1 from hidden to revealed to see that its text comes back once the
// player may see it.
TEST_F(GameTest, HiddenBoxesGiveNoSentence)
{
    // The draws must be in place before "Go" starts the shuffle. Without them the row behind
    // number 1 would be unknown, and the answer typed further down could be wrong.
    random.draws = RotationDraws();
    TypeSentences(sentences);
    h.Click(Form1->RadioButton2)
        .In(shufflemessage)
        .Do("the flash", [&] {})
        .In(Form1)
        .Do("the recall phase: nothing in the tree tells a sentence", [&] {
            // The casts bring the two forms, which are of different classes, to one type, as a
            // braced list needs.
            for (const vcl::TForm* form : {static_cast<const vcl::TForm*>(Form1), static_cast<const vcl::TForm*>(Form3)}) {
                // Names, descriptions and values are searched as well as the text interface,
                // because an edit box can give its contents by more than one of these ways;
                // closing just one would still let a reader speak the sentence.
                Walk(Accessible(form), [&](QAccessibleInterface* a) {
                    for (QAccessible::Text which : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
                        EXPECT_FALSE(MentionsAny(Text(a, which), sentences)) << Text(a, QAccessible::Name);
                    if (QAccessibleTextInterface* text = a->textInterface()) {
                        EXPECT_FALSE(MentionsAny(text->text(0, text->characterCount()).toStdString(), sentences))
                            << Text(a, QAccessible::Name);
                    }
                });
            }
            // A hidden box reads as empty, and keeps its text interface for when it is shown.
            QAccessibleTextInterface* text = Accessible(Form1->Edit1)->textInterface();
            // The interface has to exist even while the box is hidden, and the lines below use it.
            // An end of -1 asks for the text up to its end, so it must work on nothing as well.
            ASSERT_TRUE(text);
            EXPECT_EQ(text->characterCount(), 0);
            EXPECT_EQ(text->text(0, -1).toStdString(), "");
            EXPECT_EQ(text->cursorPosition(), 0);
            EXPECT_EQ(text->selectionCount(), 0);
            EXPECT_TRUE(Accessible(Form1->Edit1)->state().invisible);
        })
        .Type(sentences[1]) // number 1 after the rotation
        .Press(Qt::Key_Return)
        .In(shufflemessage)
        .Do("the verdict", [&] {})
        .In(Form1)
        .Do("row 1 revealed: its box gives its text", [&] {
            // The right answer reveals row 1, so its text interface and value now agree with the
            // program's text. Row 2 is still to be recalled and must go on reading as empty, which
            // shows that hiding is decided box by box.
            QAccessibleTextInterface* text = Accessible(Form1->Edit1)->textInterface();
            ASSERT_TRUE(text);
            EXPECT_EQ(text->text(0, text->characterCount()).toStdString(), Form1->Edit1->Text());
            EXPECT_EQ(Text(Accessible(Form1->Edit1), QAccessible::Value), Form1->Edit1->Text());
            EXPECT_EQ(Accessible(Form1->Edit2)->textInterface()->characterCount(), 0);
            EXPECT_EQ(Text(Accessible(Form1->Edit2), QAccessible::Value), "");
        });
    h.Play();
}

// Records the description of the answer box at each of the four numbers and compares the whole
// list at the end, so a prompt that lags one number behind or stays the same is seen.
TEST_F(GameTest, TheAnswerBoxCarriesThePrompt)
{
    TypeSentences(sentences);
    std::vector<std::string> prompts;
    // Captures prompts by reference and runs when the script reaches its step, so the description
    // is read at that moment and not while the script is being put together.
    const auto prompt = [&] { prompts.push_back(Text(Accessible(Form1->Edit5), QAccessible::Description)); };
    h.Click(Form1->RadioButton2).In(shufflemessage).Do("flash", [] {}).In(Form1).Do("number 1", prompt);
    // A wrong answer moves the game on as a right one does, so three of them lead from number 1 to
    // number 4. The fourth is typed after the loop because the score follows it, not another
    // number.
    for (int i = 0; i < 3; ++i)
        h.Type("wrong").Press(Qt::Key_Return).In(shufflemessage).Do("verdict", [] {}).In(Form1).Do("next number", prompt);
    h.Type("wrong").Press(Qt::Key_Return).In(Form4).Press(Qt::Key_Return);
    h.Play();
    const std::vector<std::string> expected{"Enter the sentence for number 1", "Enter the sentence for number 2",
                                            "Enter the sentence for number 3", "Enter the sentence for number 4"};
    EXPECT_EQ(prompts, expected);
}

// The role tells a reader how to present a window as it comes up: the message box and the score
// as alerts, read whole, that take the reader with them; each flash as a notification, read whole
// where the reader stands, while the main window stays the active one for the reader.
TEST_F(GameTest, EachDialogComesUpWithItsRoleAndText)
{
    using Heard_ = std::vector<std::string>;
    // The rotation makes sentences[1] the right answer for number 1, so that one verdict is
    // "Correct" and the score is known.
    random.draws = RotationDraws();
    std::vector<Heard_> heard;
    // Writes down one window as a list: its role as a word first, then the texts from Heard. A
    // role other than the two expected becomes "other", so the comparison at the end shows which
    // window had it.
    const auto listen = [&](QWidget* window) {
        QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(window);
        Heard_ said = Heard(window);
        said.insert(said.begin(), dialog->role() == QAccessible::AlertMessage   ? "alert"
                                  : dialog->role() == QAccessible::Notification ? "notification"
                                                                                : "other");
        heard.push_back(said);
        // A flash must not take over as the active window, or a reader would leave the main window
        // for it and have to find its way back a moment later. Form1 therefore still reports
        // itself active although it takes no input.
        if (dialog->role() == QAccessible::Notification) {
            EXPECT_FALSE(dialog->state().active);
            EXPECT_TRUE(Accessible(Form1)->state().active) << "the main window is held back, not left";
        }
    };
    // No sentence has been entered yet, so "Go" brings up the message box. The box has no form
    // variable of its own, so it is found as the active modal widget; the wait lets the spring
    // back pass before typing starts.
    h.Click(Form1->RadioButton2)
        .InMessageBox()
        .Do("message box", [&] { listen(QApplication::activeModalWidget()); })
        .InMessageBox()
        .Press(Qt::Key_Return)
        .Wait(1);
    TypeSentences(sentences);
    h.Click(Form1->RadioButton2).In(shufflemessage).Do("flash", [&] { listen(shufflemessage->Widget()); });
    // The right sentence for number 1 gives "Correct"; the three wrong answers after it give "No".
    // One of four right is the 25% that the score must announce.
    h.Type(sentences[1]).Press(Qt::Key_Return).In(shufflemessage).Do("verdict", [&] { listen(shufflemessage->Widget()); });
    for (int i = 0; i < 3; ++i)
        h.Type("wrong").Press(Qt::Key_Return).In(shufflemessage).Do("verdict", [&] { listen(shufflemessage->Widget()); });
    h.In(Form4).Do("score", [&] { listen(Form4->Widget()); }).In(Form4).Press(Qt::Key_Return);
    h.Play();
    const std::string box = vcl::ProgramFileName();
    // Seven windows in the order they came up: the message box, the shuffle's flash, four verdicts
    // and the score. The message box is headed by the program's file name, asked for at run time
    // so that the test does not depend on what the program is called.
    EXPECT_EQ(heard, (std::vector<Heard_>{{"alert", box, "All sentences must be at least 5 words"},
                                          {"notification", "Shuffling Words"},
                                          {"notification", "Correct"},
                                          {"notification", "No"},
                                          {"notification", "No"},
                                          {"notification", "No"},
                                          {"alert", "Number Right", "25% correct"}}));
}

// A reader counts places and lengths in characters; a character outside the Basic Multilingual
// Plane is two UTF-16 units in the box, one character to the reader.
TEST_F(GameTest, TheBoxesTextCountsCharacters)
{
    // Each of these two characters takes two UTF-16 units in a QString, so an offset that counts
    // units instead of characters lands in a different place or in the middle of a character.
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600
    const QString heart = QString::fromUtf8("\xF0\x9F\x92\x9C"); // U+1F49C
    // Both pointers are fetched in the first step and used by the later ones, also across hiding
    // and showing the box. This holds because the interface belongs to the widget, which stays the
    // same one.
    QAccessibleEditableTextInterface* write = nullptr;
    QAccessibleTextInterface* read = nullptr;
    // Reads the contents from the program's side, so what was written through the interface is not
    // checked through the interface alone.
    const auto box = [&] { return QString::fromStdString(Form1->Edit1->Text()); };
    h.Click(Form1->Button1)
        .In(Form1)
        .Do("four characters, eight units, inserted with their length", [&] {
            write = Accessible(Form1->Edit1)->editableTextInterface();
            read = Accessible(Form1->Edit1)->textInterface();
            ASSERT_TRUE(write && read);
            // The string has eight units but four characters. The count and the caret must both
            // say 4, and text(1, 3) must return characters 1 and 2, which are units 2 to 5 of the
            // box.
            write->insertText(0, grin + heart + grin + heart);
            EXPECT_EQ(box(), grin + heart + grin + heart);
            EXPECT_EQ(read->characterCount(), 4);
            EXPECT_EQ(read->text(1, 3), heart + grin);
            EXPECT_EQ(read->cursorPosition(), 4);
        })
        .Do("an insert, a deletion and a selection between characters", [&] {
            // Place 1 is after the first emoji, which is unit 2. The deletion from 2 to 3 then
            // takes the whole heart, units 3 and 4, and leaves no half of it behind.
            write->insertText(1, "x");
            EXPECT_EQ(box(), grin + "x" + heart + grin + heart);
            write->deleteText(2, 3);
            EXPECT_EQ(box(), grin + "x" + grin + heart);
            // Characters 1 to 3 are the "x" and an emoji, three units long. The selection must
            // come back as 1 and 3, while the box itself reports the matching text.
            read->setSelection(0, 1, 3);
            int start = -1;
            int end = -1;
            read->selection(0, &start, &end);
            EXPECT_EQ(std::make_pair(start, end), std::make_pair(1, 3));
            EXPECT_EQ(QString::fromStdString(Form1->Edit1->SelText()), "x" + grin);
            // Place 3 lies between the last two emoji. The character found there is the heart,
            // from 3 to 4, although it stands at units 5 and 6.
            read->setCursorPosition(3);
            EXPECT_EQ(read->cursorPosition(), 3);
            EXPECT_EQ(read->textAtOffset(3, QAccessible::CharBoundary, &start, &end), heart);
            EXPECT_EQ(std::make_pair(start, end), std::make_pair(3, 4));
        })
        .Do("a write beyond the limit keeps 80 characters, whole ones", [&] {
            // The new text has 79 + 2 = 81 characters in 83 units. The limit counts characters: 80
            // are kept, which is 81 units, and the last emoji is dropped whole.
            write->replaceText(0, read->characterCount(), QString(79, u'a') + grin + heart);
            EXPECT_EQ(read->characterCount(), 80);
            EXPECT_EQ(box(), QString(79, u'a') + grin);
        })
        .Do("hidden, the box reads empty through the same interface; shown, it reads its text", [&] {
            // A click on Button1 closes the open row, and the next one opens it again. In between
            // the insert must have no effect, so the text after reopening is the one from before.
            Form1->Button1->Click(); // closes the box
            EXPECT_EQ(read->characterCount(), 0);
            write->insertText(0, "typed while hidden");
            EXPECT_EQ(box(), QString(79, u'a') + grin);
            Form1->Button1->Click(); // opens it again
            EXPECT_EQ(read->text(0, -1), QString(79, u'a') + grin);
        });
    h.Play();
}

// A reader moves by characters, words and sentences also where no word starts or ends at the
// text's ends (a blank before the first word or after the last): each item is found, and the
// search ends. Qt's own search goes on for ever there, and with it the game.
TEST_F(GameTest, TheBoxesWordsAreFoundAtTheTextsEnds)
{
    // One search: where it starts, by what kind of item, and whether it asks for the item at,
    // before or after the offset. The text and its start and end are the expected answer, counted
    // in characters.
    struct Find {
        int offset;
        QAccessible::TextBoundaryType type;
        const char* side;
        std::string text;
        int start;
        int end;
    };
    // In " hello " the word items are the blank 0 to 1, "hello" 1 to 6 and the blank 6 to 7. After
    // offset 5 comes the blank at 6, since 5 lies in "hello". After offset 6 there is nothing
    // more, given as an empty text at 7, 7; before offset 0 likewise at 0, 0.
    const Find finds[] = {
        {0, QAccessible::WordBoundary, "at", " ", 0, 1},
        {1, QAccessible::WordBoundary, "at", "hello", 1, 6},
        {6, QAccessible::WordBoundary, "after", "", 7, 7},
        {5, QAccessible::WordBoundary, "after", " ", 6, 7},
        {7, QAccessible::WordBoundary, "at", "", 7, 7},
        {1, QAccessible::WordBoundary, "before", " ", 0, 1},
        {0, QAccessible::WordBoundary, "before", "", 0, 0},
        {0, QAccessible::CharBoundary, "at", " ", 0, 1},
        {6, QAccessible::CharBoundary, "after", "", 7, 7},
        {3, QAccessible::SentenceBoundary, "at", " hello ", 0, 7},
        {3, QAccessible::LineBoundary, "at", " hello ", 0, 7},
    };
    h.Click(Form1->Button1).Type(" hello ").In(Form1).Do("the items of \" hello \"", [&] {
        QAccessibleTextInterface* text = Accessible(Form1->Edit1)->textInterface();
        // The places in the table fit a text of seven characters only, so another length ends the
        // step before it gives a row of misleading failures.
        ASSERT_EQ(text->characterCount(), 7);
        for (const Find& f : finds) {
            // Minus nine is not an expected place, so a search that returns without setting its
            // results is noticed, even where the expected place is 0.
            int start = -9;
            int end = -9;
            const std::string side = f.side;
            const QString found = side == "at"      ? text->textAtOffset(f.offset, f.type, &start, &end)
                                  : side == "after" ? text->textAfterOffset(f.offset, f.type, &start, &end)
                                                    : text->textBeforeOffset(f.offset, f.type, &start, &end);
            const std::string what = side + " " + std::to_string(f.offset) + " by " + std::to_string(f.type);
            EXPECT_EQ(found.toStdString(), f.text) << what;
            EXPECT_EQ(std::make_pair(start, end), std::make_pair(f.start, f.end)) << what;
        }
    });
    h.Play();
}

// A reader's write over the accessibility bus, as the bridge hands it on: each is answered with
// whether it took effect, its places and lengths counted in characters.
std::optional<bool> Call(const vcl::TControl* control, const char* member, const QVariantList& args)
{
    // The message is built as it would come over the bus, with the object's path made from its
    // accessible id, but it is handed straight to AnswerTextWrite. The test therefore needs no
    // running bus.
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.a11y.atspi.Registry",
        "/org/a11y/atspi/accessible/" + QString::number(QAccessible::uniqueId(Accessible(control))),
        "org.a11y.atspi.EditableText", member);
    call.setArguments(args);
    return vcl::AnswerTextWrite(call);
}

// Runs two lists of writes, one on the shown box and one on the hidden box, and compares the
// answer given to the reader with what the program's text then holds. An answer of success for a
// write that did nothing would mislead the reader.
TEST_F(GameTest, ReadersWritesAreAnsweredWithTheirEffect)
{
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600
    const QString heart = QString::fromUtf8("\xF0\x9F\x92\x9C"); // U+1F49C
    const QString four = grin + heart + grin + heart;
    const QString a79(79, u'a');
    // One write and its expected outcome. The answer is optional because a call that no edit box
    // handles has no answer at all, which is different from the answer false.
    struct Write {
        const char* what;
        const char* member;
        QVariantList args;
        std::optional<bool> answer;
        QString box; // what the box holds after it
    };
    // The rows build on one another, so their order matters. The second inserts "x" and a heart at
    // 1, cutting the given text to 2 characters; the third deletes 1 to 3 and so restores the four
    // emoji. A write that the limit cuts still counts as done, but an insert at 80 into the full
    // box keeps nothing and is answered false.
    const Write shown[] = {
        {"4 emoji with length 4 are all kept", "InsertText", {0, four, 4}, true, four},
        {"the length cuts whole characters", "InsertText", {1, "x" + heart + "yz", 2}, true, grin + "x" + heart + heart + grin + heart},
        {"a deletion between characters", "DeleteText", {1, 3}, true, four},
        {"a deletion of nothing deletes nothing", "DeleteText", {2, 2}, true, four},
        {"a negative length inserts it whole", "InsertText", {4, "ab", -1}, true, four + "ab"},
        {"new contents the limit cuts", "SetTextContents", {a79 + grin + heart}, true, a79 + grin},
        {"an insert into the full box keeps nothing", "InsertText", {80, "y", 1}, false, a79 + grin},
        {"new contents as they were", "SetTextContents", {a79 + grin}, true, a79 + grin},
        {"a cut", "CutText", {0, 79}, true, grin},
        {"a paste of what was cut", "PasteText", {1}, true, grin + a79},
        {"a copy of what the box shows", "CopyText", {1, 80}, true, grin + a79},
        {"a deletion of all", "DeleteText", {0, 80}, true, ""},
    };
    // The ranges from 0 to 3 would cover the whole of "abc", the text given to the box before it
    // is hidden, so a deletion or cut that was let through could not go unnoticed.
    const Write hidden[] = {
        {"an insert", "InsertText", {0, "typed while hidden", 18}, false, ""},
        {"new contents", "SetTextContents", {"typed while hidden"}, false, ""},
        {"a paste", "PasteText", {0}, false, ""},
        {"a deletion", "DeleteText", {0, 3}, false, ""},
        {"a cut", "CutText", {0, 3}, false, ""},
        {"a copy", "CopyText", {0, 3}, false, ""},
    };
    const auto box = [&] { return QString::fromStdString(Form1->Edit1->Text()); };
    h.Click(Form1->Button1)
        .In(Form1)
        .Do("writes to the shown box", [&] {
            for (const Write& w : shown) {
                EXPECT_EQ(Call(Form1->Edit1, w.member, w.args), w.answer) << w.what;
                EXPECT_EQ(box(), w.box) << w.what;
            }
            // The cut took the 79 letters, and the later copy of 1 to 80 took the same letters
            // from behind the emoji. A copy that counted units would have taken half of the emoji
            // with them.
            EXPECT_EQ(QGuiApplication::clipboard()->text(), a79);
            EXPECT_EQ(Call(Form1->Button1, "InsertText", {0, "x", 1}), std::nullopt) << "not an edit box";
        })
        .Do("writes to the box once hidden", [&] {
            // The text has to be set while the box still takes writes. The clipboard then gets a
            // text of its own, so a cut or copy that wrongly went through would replace it and be
            // seen.
            Call(Form1->Edit1, "SetTextContents", {"abc"});
            Form1->Button1->Click(); // closes the box
            QGuiApplication::clipboard()->setText("clipboard");
            for (const Write& w : hidden) {
                EXPECT_EQ(Call(Form1->Edit1, w.member, w.args), w.answer) << w.what;
                EXPECT_EQ(box(), "abc") << w.what;
            }
            EXPECT_EQ(QGuiApplication::clipboard()->text(), "clipboard") << "a refused cut or copy takes nothing";
        });
    h.Play();
}

// A reader's move of a box's caret or selection over the bus is answered with whether it moved:
// never in a hidden box, where the player cannot move them either.
TEST_F(GameTest, CaretAndSelectionMovesAreAnsweredWithTheirEffect)
{
    // One move, its answer, and the caret and selected text expected after it. For a refused move
    // the last two show that the state before it was kept.
    struct Move {
        const char* what;
        const char* member;
        QVariantList args;
        bool answer;
        int cursor;       // the caret's place after it
        std::string selected; // the selected text after it
    };
    // Worked on "abcde", each row starting where the one before ended. Selecting 1 to 3 gives "bc"
    // with the caret at 3. A second selection is refused while one exists, and removing the
    // selection succeeds once and then fails, as none is left. The caret may stand at 5, behind
    // the last letter.
    const Move shown[] = {
        {"the caret to 2", "SetCaretOffset", {2}, true, 2, ""},
        {"a selection of 1 to 3", "SetSelection", {0, 1, 3}, true, 3, "bc"},
        {"a second selection", "AddSelection", {0, 1}, false, 3, "bc"},
        {"the removal of a second selection", "RemoveSelection", {1}, false, 3, "bc"},
        {"the removal of the selection", "RemoveSelection", {0}, true, 3, ""},
        {"the removal of no selection", "RemoveSelection", {0}, false, 3, ""},
        {"a selection added of 0 to 2", "AddSelection", {0, 2}, true, 2, "ab"},
        {"the caret to the end", "SetCaretOffset", {5}, true, 5, ""},
    };
    // A hidden box reads as having no characters, so 0 is the one place that is within its text.
    // With larger offsets the call would be refused as invalid before the box could answer it.
    const Move hidden[] = {
        {"the caret", "SetCaretOffset", {0}, false, 0, ""},
        {"a selection", "SetSelection", {0, 0, 0}, false, 0, ""},
        {"a selection added", "AddSelection", {0, 0}, false, 0, ""},
    };
    // Takes the two steps a call goes through: CheckBusCall must rule that it is a write, and then
    // AnswerTextWrite carries it out and gives the answer. A move that was ruled a pass would go
    // to the bridge instead of the box.
    const auto move = [](const vcl::TControl* control, const Move& m) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            ":1.1", "/org/a11y/atspi/accessible/" + QString::number(QAccessible::uniqueId(Accessible(control))),
            "org.a11y.atspi.Text", m.member);
        call.setArguments(m.args);
        EXPECT_EQ(vcl::CheckBusCall(call).kind, vcl::TBusVerdict::Write) << m.what;
        return vcl::AnswerTextWrite(call);
    };
    h.Click(Form1->Button1).Type("abcde").In(Form1).Do("moves in the shown box", [&] {
        for (const Move& m : shown) {
            EXPECT_EQ(move(Form1->Edit1, m), m.answer) << m.what;
            EXPECT_EQ(Accessible(Form1->Edit1)->textInterface()->cursorPosition(), m.cursor) << m.what;
            EXPECT_EQ(Form1->Edit1->SelText(), m.selected) << m.what;
        }
    });
    // The second click on Button1 closes the row. The text is compared afterwards to show that
    // refused moves leave the contents alone too.
    h.Click(Form1->Button1).In(Form1).Do("moves in the box once hidden", [&] {
        for (const Move& m : hidden)
            EXPECT_EQ(move(Form1->Edit1, m), m.answer) << m.what;
        EXPECT_EQ(Form1->Edit1->Text(), "abcde");
    });
    h.Play();
}

// Every call from the accessibility bus is held to what the bridge serves before it reaches it:
// a call of another signature, too few arguments among them, is refused with InvalidArgs, as are
// offsets and ranges beyond the text, indexes beyond the children and unknown kinds of
// coordinates; the properties' calls name a property the bridge serves; a write is answered by
// the box itself, never by the bridge.
namespace {

// The path of a control's object, ending in the id Qt gives its interface. The id is assigned at
// run time, so the path has to be asked for and cannot be written into a table.
QString PathTo(const vcl::TControl* control)
{
    return "/org/a11y/atspi/accessible/" + QString::number(QAccessible::uniqueId(Accessible(control)));
}

// The application's own object has this fixed path instead of one with a number.
const QString root = "/org/a11y/atspi/accessible/root";

// Asks for the ruling on a call without carrying it out, so calls that would change the box can be
// judged one after another on the same text.
vcl::TBusVerdict Verdict(const QString& path, const char* interface, const char* member, const QVariantList& args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(":1.1", path, interface, member);
    call.setArguments(args);
    return vcl::CheckBusCall(call);
}

// The Set call of the properties interface carries its value as a D-Bus variant. Without this
// wrapping the value would go out with its own type, and the call would have another signature.
QVariant Variant(const QVariant& value) { return QVariant::fromValue(QDBusVariant(value)); }

// Turns the ruling into a word, so a failure message reads "refuse" and "pass" instead of two
// numbers. A value that is none of the three gives "?".
std::string KindName(vcl::TBusVerdict::TKind kind)
{
    switch (kind) {
    case vcl::TBusVerdict::Pass:
        return "pass";
    case vcl::TBusVerdict::Refuse:
        return "refuse";
    case vcl::TBusVerdict::Write:
        return "write";
    }
    return "?";
}

} // namespace

// Puts a table of calls to CheckBusCall, good and bad ones side by side, and compares the ruling
// and the D-Bus error name of each. The calls are judged only, so the rows do not depend on one
// another.
TEST_F(GameTest, EveryBusCallIsCheckedBeforeTheBridge)
{
    const char* const text = "org.a11y.atspi.Text";
    const char* const editable = "org.a11y.atspi.EditableText";
    const char* const props = "org.freedesktop.DBus.Properties";
    const QString invalid = QDBusError::errorString(QDBusError::InvalidArgs);
    // One call with the ruling expected for it. The error stays empty for a call that passes or is
    // a write, and is compared in those cases too.
    struct Case {
        const char* what;
        QString path;
        const char* interface;
        const char* member;
        QVariantList args;
        vcl::TBusVerdict::TKind kind;
        QString error; // when refused
    };
    const auto pass = vcl::TBusVerdict::Pass;
    const auto refuse = vcl::TBusVerdict::Refuse;
    const auto write = vcl::TBusVerdict::Write;
    h.Click(Form1->Button1).Type("abcde").In(Form1).Do("calls on every kind of object", [&] {
        // The paths are taken once row 1 is open with "abcde" in it, while row 2 is closed. The
        // limits in the table follow from this: five characters in the box, none in the hidden
        // one.
        const QString box = PathTo(Form1->Edit1);
        const QString hidden = PathTo(Form1->Edit2);
        const QString image = PathTo(Form1->Image2);
        const QString window = PathTo(Form1);
        const QString button = PathTo(Form1->Button1);
        // An end of 5 or -1 is within "abcde", 6 is not, and a start of -1 is refused though the
        // same number is allowed as an end. The types count as well: 0u is unsigned and does not
        // fit where a signed number is due. Writes are checked for their signature only where the
        // box can clamp the place, so InsertText at INT_MAX is still a write.
        const Case cases[] = {
            {"GetText without arguments", box, text, "GetText", {}, refuse, invalid},
            {"GetText with one", box, text, "GetText", {0}, refuse, invalid},
            {"GetText with strings", box, text, "GetText", {"0", "5"}, refuse, invalid},
            {"GetText of uints", box, text, "GetText", {0u, 5u}, refuse, invalid},
            {"GetText of it all", box, text, "GetText", {0, -1}, pass, {}},
            {"GetText to its end", box, text, "GetText", {0, 5}, pass, {}},
            {"GetText beyond its end", box, text, "GetText", {0, 6}, refuse, invalid},
            {"GetText from before its start", box, text, "GetText", {-1, 5}, refuse, invalid},
            {"GetText of a hidden box, beyond its nothing", hidden, text, "GetText", {0, 1}, refuse, invalid},
            {"GetText of a hidden box, all of its nothing", hidden, text, "GetText", {0, -1}, pass, {}},
            {"GetRangeExtents of the whole int range", box, text, "GetRangeExtents", {0, INT_MAX, 0u}, refuse, invalid},
            {"GetRangeExtents from -5", box, text, "GetRangeExtents", {-5, INT_MAX, 0u}, refuse, invalid},
            {"GetRangeExtents of the text", box, text, "GetRangeExtents", {0, -1, 1u}, pass, {}},
            {"GetRangeExtents in no kind of coordinates", box, text, "GetRangeExtents", {0, 2, 3u}, refuse, invalid},
            {"GetCharacterExtents far away", box, text, "GetCharacterExtents", {INT_MIN, 0u}, refuse, invalid},
            {"GetTextAtOffset of no boundary", box, text, "GetTextAtOffset", {0, 7u}, refuse, invalid},
            {"GetTextAtOffset of a line", box, text, "GetTextAtOffset", {2, 4u}, pass, {}},
            {"GetSelection of a negative one", box, text, "GetSelection", {-1}, refuse, invalid},
            {"SetSelection beyond the text", box, text, "SetSelection", {0, 0, 99}, refuse, invalid},
            {"SetCaretOffset in the box", box, text, "SetCaretOffset", {5}, write, {}},
            {"SetCaretOffset in the help's text, which the bridge moves", PathTo(Form3->Memo1), text, "SetCaretOffset",
             {0}, pass, {}},
            {"InsertText without arguments", box, editable, "InsertText", {}, refuse, invalid},
            {"InsertText of the wrong types", hidden, editable, "InsertText", {"0", 1, "x"}, refuse, invalid},
            {"InsertText", box, editable, "InsertText", {0, "x", 1}, write, {}},
            {"InsertText far beyond the text, which the box clamps", box, editable, "InsertText", {INT_MAX, "x", 1}, write, {}},
            {"InsertText into an image", image, editable, "InsertText", {0, "x", 1}, write, {}},
            {"SetTextContents without arguments", box, editable, "SetTextContents", {}, refuse, invalid},
            {"SetTextContents of an int", hidden, editable, "SetTextContents", {7}, refuse, invalid},
            {"DeleteText without arguments", box, editable, "DeleteText", {}, refuse, invalid},
            {"PasteText without arguments", box, editable, "PasteText", {}, refuse, invalid},
            {"PasteText of a string", hidden, editable, "PasteText", {"0"}, refuse, invalid},
            {"CopyText", box, editable, "CopyText", {0, 2}, write, {}},
            {"GetChildAtIndex without arguments", window, "org.a11y.atspi.Accessible", "GetChildAtIndex", {}, refuse, invalid},
            {"GetChildAtIndex of the first", window, "org.a11y.atspi.Accessible", "GetChildAtIndex", {0}, pass, {}},
            {"GetChildAtIndex beyond the children", window, "org.a11y.atspi.Accessible", "GetChildAtIndex", {999}, refuse, invalid},
            {"GetChildAtIndex of a button, which has none", button, "org.a11y.atspi.Accessible", "GetChildAtIndex", {0}, refuse, invalid},
            {"DoAction without arguments", button, "org.a11y.atspi.Action", "DoAction", {}, refuse, invalid},
            {"DoAction of the first", button, "org.a11y.atspi.Action", "DoAction", {0}, pass, {}},
            {"GetExtents of no kind of coordinates", button, "org.a11y.atspi.Component", "GetExtents", {9u}, refuse, invalid},
            {"Get without arguments", box, props, "Get", {}, refuse, invalid},
            {"Get with one", box, props, "Get", {text}, refuse, invalid},
            {"Get of the character count", box, props, "Get", {text, "CharacterCount"}, pass, {}},
            {"Get of a name", button, props, "Get", {"org.a11y.atspi.Accessible", "Name"}, pass, {}},
            {"Get of a method's name", box, props, "Get", {text, "RangeExtents"}, refuse,
             QDBusError::errorString(QDBusError::UnknownProperty)},
            {"GetAll of the text", box, props, "GetAll", {text}, refuse, QDBusError::errorString(QDBusError::NotSupported)},
            {"GetAll without arguments", box, props, "GetAll", {}, refuse, invalid},
            {"Set of the text through a method's name", box, props, "Set", {editable, "TextContents", Variant("x")},
             refuse, QDBusError::errorString(QDBusError::UnknownProperty)},
            {"Set of a name", box, props, "Set", {"org.a11y.atspi.Accessible", "Name", Variant("x")}, refuse,
             QDBusError::errorString(QDBusError::PropertyReadOnly)},
            {"Set of the application's id", root, props, "Set", {"org.a11y.atspi.Application", "Id", Variant(5)}, pass, {}},
            {"Set of the application's id to a string", root, props, "Set", {"org.a11y.atspi.Application", "Id", Variant("x")},
             refuse, invalid},
            {"Set without its value", root, props, "Set", {"org.a11y.atspi.Application", "Id"}, refuse, invalid},
            {"a call to no object", "/org/a11y/atspi/accessible/12", text, "GetText", {0, -1}, refuse,
             QDBusError::errorString(QDBusError::UnknownObject)},
            {"an introspection of no object", "/org/a11y/atspi/accessible/12", "org.freedesktop.DBus.Introspectable",
             "Introspect", {}, pass, {}},
            {"a table's call", window, "org.a11y.atspi.Table", "GetAccessibleAt", {0, 0}, refuse,
             QDBusError::errorString(QDBusError::UnknownInterface)},
            {"a method of no interface", box, text, "GetEverything", {}, refuse,
             QDBusError::errorString(QDBusError::UnknownMethod)},
        };
        for (const Case& c : cases) {
            const vcl::TBusVerdict verdict = Verdict(c.path, c.interface, c.member, c.args);
            // The reason given with the ruling is printed on a mismatch, as it tells which check
            // refused the call.
            EXPECT_EQ(KindName(verdict.kind), KindName(c.kind)) << c.what << ": " << verdict.why.toStdString();
            EXPECT_EQ(verdict.error.toStdString(), c.error.toStdString()) << c.what;
            // Holds in both directions: a refusal must come with a reason, and a call that is let
            // through must not have one.
            EXPECT_EQ(verdict.why.isEmpty(), verdict.kind != refuse) << c.what << ": a refusal says why";
        }
    });
    h.Play();
}

// The table of the methods the bridge serves: each argument has a meaning that fits its type,
// and each method, called with arguments of its signature within what its object has, passes to
// the bridge (or, for a write, to the box), but for the one whose answer the bridge cannot send.
TEST_F(GameTest, EveryServedMethodPassesWithItsOwnSignature)
{
    // Builds a call for each entry of the method table from its signature, with values that are in
    // range, and checks that it gets the ruling it should. A new entry is thus tested without
    // adding a line here, unless it is a write or cannot be answered.
    h.Click(Form1->Button1).Type("abcde").In(Form1).Do("each method called as it should be", [&] {
        std::size_t count = 0;
        const vcl::TBusMethod* methods = vcl::BusMethods(&count);
        // Without this an empty or shortened table would let the loop run over little or nothing
        // and the test would still pass.
        ASSERT_GT(count, 50u);
        for (std::size_t i = 0; i < count; ++i) {
            const vcl::TBusMethod& m = methods[i];
            const std::string name = std::string(m.interface) + "." + m.member;
            // The two strings run side by side, one letter for each argument, and the loop below
            // indexes both by the signature's length. With unequal lengths it would pair the wrong
            // letters.
            ASSERT_EQ(std::strlen(m.signature), std::strlen(m.arguments)) << name;
            QVariantList args;
            for (std::size_t k = 0; m.signature[k]; ++k) {
                const char type = m.signature[k];
                const char what = m.arguments[k];
                // The letters allowed for an argument depend on its D-Bus type: one set for signed
                // numbers, one for unsigned ones, and for other types just "-". A letter from the
                // wrong set means the entry would be checked by a rule that does not fit its type.
                EXPECT_TRUE(std::strchr(type == 'i' ? "-oexn" : type == 'u' ? "-cbgs" : "-", what)) << name << " argument " << k;
                // Zero is within range for the numbers here, except that an argument marked 'e'
                // gets -1, as in GetText from 0 to -1. A type letter not handled here gives an
                // empty value, which the signature check at the end of the loop reports.
                args.push_back(type == 'i' ? QVariant(what == 'e' ? -1 : 0) : type == 'u' ? QVariant(0u)
                               : type == 's' ? QVariant(QString())
                               : type == 'b' ? QVariant(false)
                                             : QVariant());
            }
            const std::string interface = m.interface;
            // The object has to suit the interface: both text interfaces contain "Text" in their
            // names and go to the open box, the application's go to the root, and the rest to the
            // main window, which has children, so that index 0 exists.
            const QString path = interface == "org.a11y.atspi.Application" ? root
                                 : interface.find("Text") != std::string::npos ? PathTo(Form1->Edit1)
                                                                                : PathTo(Form1);
            const vcl::TBusVerdict verdict = Verdict(path, m.interface, m.member, args);
            // A write, and a move of the box's caret or selection, are answered by the box.
            const std::string member = m.member;
            // The four moves of the caret and the selection belong to the Text interface, whose
            // other methods go to the bridge, so they are picked out by name. An entry added to
            // the writes has to be added here as well.
            const bool byTheBox = interface == "org.a11y.atspi.EditableText" ||
                                  (interface == "org.a11y.atspi.Text" &&
                                   (member == "SetCaretOffset" || member == "SetSelection" ||
                                    member == "AddSelection" || member == "RemoveSelection"));
            // The bridge cannot send its answer to the bounded ranges: they are refused as not served.
            const bool unanswerable = name == "org.a11y.atspi.Text.GetBoundedRanges";
            const auto expected = byTheBox       ? vcl::TBusVerdict::Write
                                  : unanswerable ? vcl::TBusVerdict::Refuse
                                                 : vcl::TBusVerdict::Pass;
            EXPECT_EQ(KindName(verdict.kind), KindName(expected)) << name << ": " << verdict.why.toStdString();
            // The method is known and the call well formed, so the error must be NotSupported, not
            // InvalidArgs, which would tell the caller to try other arguments.
            if (unanswerable) {
                EXPECT_EQ(verdict.error, QDBusError::errorString(QDBusError::NotSupported));
            }
            // Confirms that the arguments built above really have the types the table states.
            // Otherwise the ruling would have been given on a different call from the one meant.
            EXPECT_EQ(vcl::BusSignature(args).toStdString(), m.signature) << name;
        }
    });
    h.Play();
}
