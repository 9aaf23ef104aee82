// The recall phase as the player lives it: the "Shuffling Words" flash and the shuffle, four
// answers with their verdicts and reveals, the prompt of each number, the score, and what the
// window does with input that comes at the wrong time.

#include "GameFixture.h"
#include "SystemInput.h"
#include "Text.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Texts = std::array<std::string, 4>;

// Ten passes, the first turning rows 1, 2, 3, 4 into 2, 3, 4, 1 (draws 0, 0, 0, 1, 1, 1), the
// other nine leaving everything in place.
std::deque<int> RotationDraws()
{
    std::deque<int> draws{0, 0, 0, 0, 1, 1, 1};
    draws.insert(draws.end(), 54, 1);
    return draws;
}

Texts Rotated(const Texts& t) { return {t[1], t[2], t[3], t[0]}; }

struct Looks {
    std::string caption;
    vcl::TColor color;
    vcl::TColor fontColor;
};

// What the prompt looks like while number n is asked.
Looks PromptOf(int number)
{
    static const Looks looks[] = {
        {"Enter the sentence for number 1", vcl::clBlack, vcl::clWhite},
        {"Enter the sentence for number 2", vcl::clLime, vcl::clBlack},
        {"Enter the sentence for number 3", vcl::clNavy, vcl::clWhite},
        {"Enter the sentence for number 4", vcl::clPurple, vcl::clWhite},
    };
    return looks[number - 1];
}

Looks Seen(const vcl::TLabel* label) { return {label->Caption(), label->Color(), label->Font->Color()}; }

bool operator==(const Looks& a, const Looks& b)
{
    return a.caption == b.caption && a.color == b.color && a.fontColor == b.fontColor;
}

std::ostream& operator<<(std::ostream& out, const Looks& l)
{
    return out << '"' << l.caption << "\" on " << std::hex << l.color << " in " << l.fontColor << std::dec;
}

class RecallTest : public GameTest {
protected:
    static std::array<bool, 4> FirstShown(int count) { return {count >= 1, count >= 2, count >= 3, count >= 4}; }

    bool RecallControlsShown() const
    {
        return Form1->Label4->Visible() && Form1->Image5->Visible() && Form1->questionlabel->Visible() &&
               Form1->Button5->Visible() && Form1->Edit5->Visible() && !Form1->Label9->Visible();
    }

    // Sentence entry after a game: everything cleared, "Enter Four Sentences" selected.
    void ExpectBackInSentenceEntry() const
    {
        EXPECT_FALSE(GameState.playing);
        EXPECT_TRUE(Form1->RadioButton1->Checked());
        EXPECT_FALSE(Form1->RadioButton2->Checked());
        EXPECT_EQ(Sentences(), (Texts{"", "", "", ""}));
        EXPECT_EQ(Hints(), (Texts{"Click Me", "Click Me", "Click Me", "Click Me"}));
        EXPECT_EQ(RowsShown(), FirstShown(0));
        EXPECT_EQ(Form1->Edit5->Text(), "");
        for (const vcl::TControl* c : {(vcl::TControl*)Form1->Edit5, (vcl::TControl*)Form1->Button5,
                                       (vcl::TControl*)Form1->questionlabel, (vcl::TControl*)Form1->Label4,
                                       (vcl::TControl*)Form1->Image5})
            EXPECT_FALSE(c->Visible()) << c->Name();
        EXPECT_TRUE(Form1->Label9->Visible());
    }
};

TEST_F(RecallTest, WholeGameJudgesFlashesRevealsAndScores)
{
    const Texts typed{"The cat sat on the mat", "Jack and Jill went up the hill",
                      "An apple a day keeps the doctor away", "Early to bed, early to rise"};
    const Texts rows = Rotated(typed); // the sentence of number n after the shuffle
    struct Answer {
        std::string text;
        bool correct;
        bool byClick; // "Enter Match" clicked, else the Enter key
    };
    const Answer answers[] = {
        {"  JACK and jill Went up the HILL  ", true, false}, // capitals and outer blanks do not count
        {"An apple a day keeps the doctor away", true, true},
        {"Early to bed early to rise", false, false}, // the comma counts
        {"The cat sat on  the mat", false, true},     // so do inner blanks
    };
    random.draws = RotationDraws();
    Texts hintsTyped;
    std::vector<Looks> verdicts;

    TypeSentences(typed);
    h.Click(Form1->Button4) // closes row 4: the hints show all four sentences
        .Do("hints of the typed rows", [&] { hintsTyped = Hints(); })
        .Click(Form1->RadioButton2)
        .In(shufflemessage)
        .Do("the shuffle waits for the flash", [&] {
            EXPECT_EQ(Seen(shufflemessage->Label1), (Looks{"Shuffling Words", vcl::clBlue, vcl::clWhite}));
            EXPECT_TRUE(GameState.playing);
            EXPECT_EQ(Sentences(), typed);
            EXPECT_EQ(Hints(), hintsTyped);
            EXPECT_EQ(RowsShown(), FirstShown(0));
            EXPECT_FALSE(Form1->Label9->Visible());
            EXPECT_FALSE(Form1->questionlabel->Visible());
            EXPECT_EQ(Seen(Form1->questionlabel), PromptOf(1)); // set, not yet shown
        })
        .In(Form1)
        .Do("number 1 is asked", [&] {
            EXPECT_EQ(Sentences(), rows);
            EXPECT_EQ(Hints(), Rotated(hintsTyped)); // each hint moved with its sentence
            EXPECT_EQ(RowsShown(), FirstShown(0));
            EXPECT_TRUE(RecallControlsShown());
            EXPECT_EQ(Seen(Form1->questionlabel), PromptOf(1));
            EXPECT_TRUE(Form1->Edit5->Focused());
            EXPECT_EQ(GameState.currentNumber, 1);
            EXPECT_EQ(GameState.correctCount, 0);
        });

    int correct = 0;
    for (int n = 1; n <= 4; ++n) {
        const Answer& answer = answers[n - 1];
        correct += answer.correct ? 1 : 0;
        h.Type(answer.text);
        if (answer.byClick)
            h.Click(Form1->Button5);
        else
            h.Press(Qt::Key_Return);
        h.In(shufflemessage).Do("verdict " + std::to_string(n), [&, n] {
            verdicts.push_back(Seen(shufflemessage->Label1));
            EXPECT_FALSE(RowsShown()[static_cast<std::size_t>(n - 1)]) << "row " << n << " shown before the verdict";
            if (n < 4) {
                EXPECT_EQ(Seen(Form1->questionlabel), PromptOf(n));
            }
        });
        if (n < 4) {
            h.In(Form1).Do("after answer " + std::to_string(n), [&, n, correct] {
                EXPECT_EQ(RowsShown(), FirstShown(n));
                EXPECT_EQ(Seen(Form1->questionlabel), PromptOf(n + 1));
                EXPECT_TRUE(Form1->questionlabel->Visible());
                EXPECT_EQ(Form1->Edit5->Text(), "");
                EXPECT_TRUE(Form1->Edit5->Focused());
                EXPECT_EQ(GameState.currentNumber, n + 1);
                EXPECT_EQ(GameState.correctCount, correct);
            });
        }
    }
    h.In(Form4)
        .Do("the score", [&] {
            EXPECT_EQ(RowsShown(), FirstShown(4));
            EXPECT_EQ(Sentences(), rows); // the revealed rows show the expected sentences
            EXPECT_FALSE(Form1->questionlabel->Visible());
            EXPECT_EQ(Form4->Label1->Caption(), "50% correct");
            EXPECT_EQ(GameState.currentNumber, 5);
        })
        .In(Form4)
        .Click(Form4->Button1);
    h.Play();

    EXPECT_EQ(verdicts, (std::vector<Looks>{{"Correct", vcl::clGreen, vcl::clWhite},
                                            {"Correct", vcl::clGreen, vcl::clWhite},
                                            {"No", vcl::clRed, vcl::clWhite},
                                            {"No", vcl::clRed, vcl::clWhite}}));
    EXPECT_EQ(correct, 2);
    // Every flash is shown for one timer interval, the next one right after.
    using Spans = std::vector<std::pair<long long, long long>>;
    EXPECT_EQ(h.Showings("shufflemessage"), (Spans{{0, 1200}, {1200, 2400}, {2400, 3600}, {3600, 4800}, {4800, 6000}}));
    EXPECT_EQ(h.Showings("Form4"), (Spans{{6000, 6000}}));
    EXPECT_TRUE(h.MessageTexts().empty());
    EXPECT_EQ(random.drawn, 61); // one shuffle
    ExpectBackInSentenceEntry();
}

// Accented letters are compared byte for byte: only A to Z are folded.
TEST_F(RecallTest, AccentedLettersMustAgreeExactly)
{
    const Texts typed{"École de la ville ici", "Le café est très chaud", "école est fermée le lundi",
                      "Nothing accented here at all"};
    random.draws = RotationDraws();
    // Rows 1 and 3 are typed key by key, rows 2 and 4 come from an input method.
    h.Click(Form1->Button1).Type(typed[0]);
    h.Click(Form1->Button2).Commit(typed[1]);
    h.Click(Form1->Button3).Type(typed[2]);
    h.Click(Form1->Button4).Commit(typed[3]);
    h.Click(Form1->RadioButton2);
    // Numbers 1 to 4 now ask for the typed rows 2, 3, 4, 1.
    h.In(Form1).Do("rows after the shuffle", [&] { EXPECT_EQ(Sentences(), Rotated(typed)); });
    const char* const answers[] = {
        "le café est très chaud",      // L folds: correct
        "École est fermée le lundi",   // É is not é: wrong
        "Nothing accented here at all", // correct
        "ÉCOLE DE LA VILLE ICI",       // C, O, L, E fold and É stays: correct
    };
    std::vector<std::string> verdicts;
    bool typeIt = true;
    for (const char* answer : answers) {
        if (typeIt)
            h.Type(answer);
        else
            h.Commit(answer);
        typeIt = !typeIt;
        h.Press(Qt::Key_Return).In(shufflemessage).Do("verdict", [&] {
            verdicts.push_back(shufflemessage->Label1->Caption());
        });
    }
    h.In(Form4).Do("score", [&] { EXPECT_EQ(Form4->Label1->Caption(), "75% correct"); }).In(Form4).Press(Qt::Key_Space);
    h.Play();
    EXPECT_EQ(verdicts, (std::vector<std::string>{"Correct", "No", "Correct", "Correct"}));
}

// "Go" moves the sentences as the boxes hold them: a leading U+FEFF (which pasted text brings),
// invisible and unusual characters all stay where they are in their sentence; pasted halves of
// surrogate pairs, control characters and what follows a line break never got into a box. The
// player who pastes a sentence back gets "Correct".
TEST_F(RecallTest, GoNeverChangesASentence)
{
    const std::array<std::u16string, 4> pasted{
        u"\uFEFFThe cat sat on the mat",
        u"\uFEFF\uFEFFJack\u00A0and Jill\tgo up\u200B the hill\u2028",
        u"\U0001F600 An apple a day keeps the doctor away \uFFFE\U0010FFFF",
        std::u16string(u"Early to bed and early to rise\xD800\0 makes a man", 44),
    };
    // A box holds one line and only what it shows: the tab is left out, the line separator and
    // the NUL end what is pasted, and half a pair is dropped.
    const std::array<std::u16string, 4> held{pasted[0], u"\uFEFF\uFEFFJack\u00A0and Jillgo up\u200B the hill", pasted[2],
                                             u"Early to bed and early to rise"};
    // The texts as the boxes hold them, escaped for failure messages.
    const auto boxes = [] {
        const vcl::TEdit* const edits[] = {Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4};
        std::array<std::string, 4> texts;
        for (std::size_t row = 0; row < 4; ++row)
            texts[row] = harness::Printable(static_cast<const QLineEdit*>(edits[row]->Widget())->text());
        return texts;
    };
    const auto escaped = [](const std::array<std::u16string, 4>& texts) {
        std::array<std::string, 4> out;
        for (std::size_t row = 0; row < 4; ++row)
            out[row] = harness::Printable(vcl::ToQString(texts[row]));
        return out;
    };
    random.draws = RotationDraws();
    std::vector<std::string> verdicts;

    vcl::TButton* const buttons[] = {Form1->Button1, Form1->Button2, Form1->Button3, Form1->Button4};
    for (std::size_t row = 0; row < 4; ++row)
        h.Click(buttons[row]).Paste(pasted[row]);
    h.Click(Form1->Button4).Do("as pasted", [&] { EXPECT_EQ(boxes(), escaped(held)); });
    h.Click(Form1->RadioButton2).In(Form1).Do("after the shuffle", [&] {
        EXPECT_EQ(boxes(), escaped({held[1], held[2], held[3], held[0]}));
    });
    for (std::size_t number = 1; number <= 4; ++number) {
        h.Paste(pasted[number % 4]).Press(Qt::Key_Return).In(shufflemessage).Do("verdict", [&] {
            verdicts.push_back(shufflemessage->Label1->Caption());
        });
    }
    h.In(Form4).Press(Qt::Key_Space);
    h.Play();
    EXPECT_EQ(verdicts, (std::vector<std::string>{"Correct", "Correct", "Correct", "Correct"}));
    EXPECT_TRUE(h.MessageTexts().empty());
}

// Keys typed while a flash is on the screen are not kept (the main window takes no input until
// it has gone), also when they were queued while it opened: the next answer starts empty, and a
// key once the flash has gone is typed.
TEST_F(RecallTest, KeysTypedDuringAFlashAreNotKept)
{
    const Texts typed{"one two three four five", "six seven eight nine ten", "alpha beta gamma delta epsilon",
                      "red orange yellow green blue"};
    random.draws = RotationDraws();
    TypeSentences(typed);
    h.Click(Form1->RadioButton2)
        .In(shufflemessage)
        .Type("during the shuffle")
        .In(Form1)
        .Do("the answer box empty", [&] { EXPECT_EQ(Form1->Edit5->Text(), ""); })
        .Type("x")
        .Do("typed queued behind Enter", [&] {
            harness::input::KeyClick(Form1->Widget()->windowHandle(), Qt::Key_Return);
            for (const Qt::Key key : {Qt::Key_A, Qt::Key_B})
                harness::input::KeyClick(Form1->Widget()->windowHandle(), key);
            harness::input::Deliver();
        })
        .In(shufflemessage)
        .Type("during the verdict")
        .In(Form1)
        .Do("the next answer empty", [&] {
            EXPECT_EQ(GameState.currentNumber, 2);
            EXPECT_EQ(Form1->Edit5->Text(), "");
        })
        .Type("y")
        .Do("typed once the flash has gone", [&] { EXPECT_EQ(Form1->Edit5->Text(), "y"); });
    h.Play();
}

// The Click Me buttons only give their message during recall; "Enter Match" outside a game, or
// once the fourth answer is in, does nothing and shows nothing.
TEST_F(RecallTest, InputAtTheWrongTimeChangesNothing)
{
    const Texts typed{"one two three four five", "six seven eight nine ten", "alpha beta gamma delta epsilon",
                      "red orange yellow green blue"};
    const std::string notWhilePlaying = "To enter new sentences,\r\nClick on the yellow \"Enter four Sentences\"";
    random.draws = RotationDraws();
    Texts hints;
    std::vector<std::string> boxLines;

    h.Click(Form1->Button1)
        .Type(typed[0])
        .Press(Qt::Key_Return) // no "Enter Match" to press yet
        .Do("Enter Match before a game", [&] {
            Form1->Button5->Click();
            EXPECT_EQ(GameState.currentNumber, 0);
            EXPECT_EQ(GameState.correctCount, 0);
            EXPECT_EQ(Form1->Edit1->Text(), typed[0]);
            EXPECT_TRUE(Form1->Edit1->Visible());
        });
    h.Click(Form1->Button2).Type(typed[1]).Click(Form1->Button3).Type(typed[2]).Click(Form1->Button4).Type(typed[3]);
    h.Click(Form1->RadioButton2)
        .In(Form1)
        .Do("recall", [&] { hints = Hints(); })
        .Type("six seven")
        .Click(Form1->Button3)
        .InMessageBox()
        .Do("message", [&] {
            auto* box = qobject_cast<QMessageBox*>(h.InputWindow());
            ASSERT_NE(box, nullptr);
            for (const QString& line : box->text().split('\n'))
                boxLines.push_back(line.toStdString());
            EXPECT_EQ(box->windowTitle().toStdString(), "ui_tests");
        })
        .InMessageBox()
        .Press(Qt::Key_Return)
        .Do("nothing changed", [&] {
            EXPECT_EQ(RowsShown(), FirstShown(0));
            EXPECT_EQ(Hints(), hints);
            EXPECT_EQ(Seen(Form1->questionlabel), PromptOf(1));
            EXPECT_EQ(GameState.currentNumber, 1);
            EXPECT_EQ(Form1->Edit5->Text(), "six seven");
        })
        .Click(Form1->Edit5) // back from the button to the answer
        .Type(" eight nine ten")
        .Press(Qt::Key_Return)
        .In(Form1)
        .Click(Form1->Button1) // its row is shown now: still only the message
        .InMessageBox()
        .Press(Qt::Key_Space)
        .Do("row 1 stays", [&] {
            EXPECT_EQ(RowsShown(), FirstShown(1));
            EXPECT_EQ(Hints(), hints);
        })
        .Click(Form1->Edit5);
    for (int n = 2; n <= 4; ++n)
        h.Press(Qt::Key_Return);
    h.In(Form4)
        .Do("Enter Match after the fourth answer", [&] {
            Form1->Button5->Click();
            EXPECT_EQ(GameState.currentNumber, 5);
            EXPECT_EQ(GameState.correctCount, 1);
            EXPECT_EQ(Form4->Label1->Caption(), "25% correct");
        })
        .In(Form4)
        .Press(Qt::Key_K);
    h.Play();

    EXPECT_EQ(h.MessageTexts(), (std::vector<std::string>{notWhilePlaying, notWhilePlaying}));
    EXPECT_EQ(notWhilePlaying.size(), 67u);
    EXPECT_EQ(boxLines, (std::vector<std::string>{"To enter new sentences,", "Click on the yellow \"Enter four Sentences\""}));
    EXPECT_EQ(h.Showings("shufflemessage").size(), 5u); // the shuffle and four verdicts, no more
    ExpectBackInSentenceEntry();
}

} // namespace
