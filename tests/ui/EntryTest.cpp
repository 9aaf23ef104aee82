// Sentence entry as the player lives it: the Click Me buttons and their hints, "Go" with its
// checks and the spring-back to "Enter Four Sentences", and abandoning a game half-way.

#include "GameFixture.h"
#include "InputGate.h"
#include "SystemInput.h"
#include "Unit3.h"

#include <QWidget>
#include <QWindow>

#include <iostream>
#include <vector>

namespace {

using Texts = std::array<std::string, 4>;

const char* const TooFewWords = "All sentences must be at least 5 words";
const char* const NotDifferent = "All sentences must be different";

class EntryTest : public GameTest {
protected:
    static std::array<bool, 4> OnlyRow(int row) { return {row == 1, row == 2, row == 3, row == 4}; }

    // "Go" has failed and the message box is closed: the selection springs back one timer tick
    // later, with every sentence and hint kept.
    void ExpectSpringBack(const Texts& sentences, const Texts& hints)
    {
        h.Do("spring-back pending", [] {
             EXPECT_TRUE(Form1->RadioButton2->Checked());
             EXPECT_TRUE(Form1->Timer1->Enabled());
             EXPECT_FALSE(GameState.playing);
         })
            .Wait(1)
            .Do("sprung back", [this, sentences, hints] {
                EXPECT_TRUE(Form1->RadioButton1->Checked());
                EXPECT_FALSE(Form1->RadioButton2->Checked());
                EXPECT_FALSE(Form1->Timer1->Enabled());
                EXPECT_FALSE(GameState.suppressReset);
                EXPECT_FALSE(GameState.playing);
                EXPECT_EQ(Sentences(), sentences);
                EXPECT_EQ(Hints(), hints);
                EXPECT_EQ(RowsShown(), OnlyRow(0));
                EXPECT_TRUE(Form1->Label9->Visible());
                EXPECT_FALSE(Form1->Edit5->Visible());
            });
    }
};

TEST_F(EntryTest, GoChecksWordsBeforeDifferencesAndSpringsBackKeepingTheSentences)
{
    const std::string first = "The quick brown fox jumps";
    const std::string short2 = "Only four words here";
    const std::string draft3 = "Some other words typed here";
    const std::string final3 = "Salt and PEPPER on the table";
    const std::string row4 = "  salt and pepper on the table "; // row 3 but for capitals and outer blanks

    h.Click(Form1->Button1)
        .Do("row 1 open", [&] {
            EXPECT_EQ(RowsShown(), OnlyRow(1));
            EXPECT_TRUE(Form1->Edit1->Focused());
        })
        .Type(first)
        .Click(Form1->Button1)
        .Do("row 1 closed, its hint shown", [&] {
            EXPECT_EQ(RowsShown(), OnlyRow(0));
            EXPECT_EQ(Hints(), (Texts{"jumps brown", "Click Me", "Click Me", "Click Me"}));
        })
        .Click(Form1->RadioButton2) // rows 2 to 4 are empty
        .InMessageBox()
        .Press(Qt::Key_Return);
    ExpectSpringBack({first, "", "", ""}, {"jumps brown", "Click Me", "Click Me", "Click Me"});

    h.Click(Form1->Button2)
        .Type(short2)
        .Click(Form1->Button3)
        .Do("row 3 takes over from row 2", [&] {
            EXPECT_EQ(RowsShown(), OnlyRow(3));
            EXPECT_TRUE(Form1->Edit3->Focused());
            EXPECT_EQ(Form1->Button2->Caption(), "words here");
        })
        .Type(draft3)
        .Click(Form1->Button4)
        .Type(row4)
        .Click(Form1->Button3)
        .Type(final3) // replaces the draft: the box opens with its text selected
        .Do("hints are not refreshed while typing", [&] { EXPECT_EQ(Form1->Button3->Caption(), "typed words"); })
        .Click(Form1->RadioButton2) // with row 3 open; row 2 is short and rows 3 and 4 are equal
        .InMessageBox()
        .Do("row 3 closed and every hint refreshed before the checks", [&] {
            EXPECT_EQ(RowsShown(), OnlyRow(0));
            EXPECT_EQ(Sentences(), (Texts{first, short2, final3, row4}));
            EXPECT_EQ(Hints(), (Texts{"jumps brown", "words here", "pepper table", "pepper table"}));
            EXPECT_TRUE(Form1->RadioButton2->Checked());
            EXPECT_FALSE(Form1->RadioButton1->Checked());
            EXPECT_FALSE(Form1->Timer1->Enabled()); // the spring-back waits for the box
        })
        .InMessageBox()
        .Press(Qt::Key_Space);
    const Texts hints{"jumps brown", "words here", "pepper table", "pepper table"};
    ExpectSpringBack({first, short2, final3, row4}, hints);

    const std::string long2 = "Only five words are here";
    h.Click(Form1->Button2)
        .Type(long2)
        .Click(Form1->Button2)
        .Click(Form1->RadioButton2)
        .InMessageBox()
        .CloseWindow();
    ExpectSpringBack({first, long2, final3, row4}, {"jumps brown", "words here", "pepper table", "pepper table"});

    const std::string other4 = "Pepper and salt on the table";
    h.Click(Form1->Button4)
        .Type(other4)
        .Click(Form1->RadioButton1) // already selected: nothing happens, not even a reset
        .Do("nothing reset", [&] {
            EXPECT_EQ(RowsShown(), OnlyRow(4));
            EXPECT_EQ(Sentences(), (Texts{first, long2, final3, other4}));
        })
        .Click(Form1->RadioButton2)
        .In(shufflemessage)
        .Do("accepted", [&] {
            EXPECT_EQ(shufflemessage->Label1->Caption(), "Shuffling Words");
            EXPECT_EQ(RowsShown(), OnlyRow(0));
            EXPECT_EQ(Form1->Button4->Caption(), "pepper table");
            EXPECT_TRUE(GameState.playing);
        });
    h.Play();
    EXPECT_EQ(h.MessageTexts(), (std::vector<std::string>{TooFewWords, TooFewWords, NotDifferent}));
    EXPECT_TRUE(Form1->Edit5->Focused());
}

// Input that comes while the spring-back is pending (at once after the message box has closed,
// or queued behind the key that closed it, as on a busy machine) comes after it: the input
// waits for the spring-back's tick, which comes at its time. "Enter Four Sentences" then finds
// itself selected and resets nothing, a Click Me button opens its row for the keys that follow,
// and "Go" checks the sentences again.
TEST_F(EntryTest, InputBeforeTheSpringBackComesAfterIt)
{
    const Texts typed{"The quick brown fox jumps", "", "", "Four words only here"};
    const Texts hints{"jumps brown", "Click Me", "Click Me", "words here"};
    long long closedAt = -1;
    const auto failGo = [&] {
        h.Click(Form1->RadioButton2).InMessageBox().Press(Qt::Key_Return).Do("0 ms after the box", [&] {
            EXPECT_EQ(h.InputWindow(), Form1->Widget());
            EXPECT_TRUE(Form1->Timer1->Enabled());
            closedAt = h.Now_ms();
        });
    };
    const auto sprungBackAtOnce = [&](const std::string& what) {
        EXPECT_EQ(h.Now_ms(), closedAt + 1) << what; // the timer's interval, not earlier
        EXPECT_FALSE(Form1->Timer1->Enabled()) << what;
        EXPECT_FALSE(GameState.suppressReset) << what;
    };
    h.Click(Form1->Button1).Type(typed[0]).Click(Form1->Button4).Type(typed[3]).Click(Form1->Button4);

    failGo();
    h.Click(Form1->RadioButton1).Do("Enter Four Sentences resets nothing", [&] {
        sprungBackAtOnce("Enter Four Sentences");
        EXPECT_TRUE(Form1->RadioButton1->Checked());
        EXPECT_FALSE(Form1->RadioButton2->Checked());
        EXPECT_EQ(Sentences(), typed);
        EXPECT_EQ(Hints(), hints);
        EXPECT_TRUE(Form1->Label9->Visible());
    });

    failGo();
    h.Click(Form1->Button2).Type("typed").Do("Click Me opens its row for the keys", [&] {
        sprungBackAtOnce("Click Me");
        EXPECT_TRUE(Form1->RadioButton1->Checked());
        EXPECT_EQ(RowsShown(), OnlyRow(2));
        EXPECT_EQ(Sentences(), (Texts{typed[0], "typed", "", typed[3]}));
    }).Click(Form1->Button2);

    failGo();
    h.Click(Form1->RadioButton2).InMessageBox().Do("Go checks again", [&] {
        sprungBackAtOnce("Go");
        EXPECT_TRUE(Form1->RadioButton2->Checked());
    }).InMessageBox().Press(Qt::Key_Return).Wait(1);

    // The key that closes the box with a click queued behind it, handled in one go: the click
    // is the main window's once the box has gone and "Go" has finished.
    h.Click(Form1->RadioButton2).InMessageBox().Do("Return and a click in one batch", [&] {
        harness::input::KeyClick(h.InputWindow()->windowHandle(), Qt::Key_Return);
        QWidget* radio = Form1->RadioButton1->Widget();
        harness::input::Click(Form1->Widget()->windowHandle(), radio->mapTo(Form1->Widget(), radio->rect().center()));
        harness::input::Deliver();
        EXPECT_TRUE(Form1->RadioButton2->Checked()) << "the click came before the box was gone";
    });
    h.Play();
    EXPECT_EQ(h.MessageTexts(), (std::vector<std::string>(5, TooFewWords)));
    EXPECT_TRUE(Form1->RadioButton1->Checked());
    EXPECT_EQ(Sentences(), (Texts{typed[0], "typed", "", typed[3]}));
}

// Input queued behind the key that closes the message box, all of it in one batch as on a busy
// machine: each goes on in its order once the box has gone and the spring-back has run, none
// lost, none twice: the click opens row 1, and the keys after it type into its box, though the
// window system gave them to the box, which had the keyboard then.
TEST_F(EntryTest, InputQueuedBehindTheClosingKeyComesInItsOrderOnce)
{
    h.Click(Form1->RadioButton2).InMessageBox().Do("Return, a click and keys in one batch", [&] {
        QWindow* box = h.InputWindow()->windowHandle();
        harness::input::KeyClick(box, Qt::Key_Return);
        QWindow* main = Form1->Widget()->windowHandle();
        QWidget* button = Form1->Button1->Widget();
        harness::input::Click(main, button->mapTo(Form1->Widget(), button->rect().center()));
        for (const Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_C})
            harness::input::KeyClick(box, key);
        harness::input::Deliver();
        EXPECT_EQ(RowsShown(), OnlyRow(0)) << "the click came before the box was gone";
    });
    h.Play();
    EXPECT_EQ(h.MessageTexts(), (std::vector<std::string>{TooFewWords}));
    EXPECT_TRUE(Form1->RadioButton1->Checked());
    EXPECT_EQ(RowsShown(), OnlyRow(1));
    EXPECT_EQ(Form1->Edit1->Text(), "abc");
}

// A queued click that opens the help hands the input after it to the help: its Exit closes it,
// and the click after that is the main window's again, where the pointer is then.
TEST_F(EntryTest, InputQueuedBehindAClickThatOpensTheHelpGoesToTheHelp)
{
    h.Click(Form1->RadioButton2).InMessageBox().Do("Return, Row 1, Help, Exit and Row 2 in one batch", [&] {
        harness::input::KeyClick(h.InputWindow()->windowHandle(), Qt::Key_Return);
        QWidget* main = Form1->Widget();
        const auto at = [main](const vcl::TControl* control) {
            QWidget* widget = control->Widget();
            return main->mapFromGlobal(widget->mapToGlobal(widget->rect().center()));
        };
        for (const vcl::TControl* control : {(vcl::TControl*)Form1->Button1, (vcl::TControl*)Form1->Button6,
                                             (vcl::TControl*)Form3->Button1, (vcl::TControl*)Form1->Button2})
            harness::input::Click(main->windowHandle(), at(control));
        harness::input::Deliver();
    });
    h.Play();
    EXPECT_EQ(h.MessageTexts(), (std::vector<std::string>{TooFewWords}));
    EXPECT_EQ(h.Showings("Form3").size(), 1u);
    EXPECT_FALSE(Form3->Visible());
    EXPECT_EQ(RowsShown(), OnlyRow(2));
}

// Keys typed while the help opens, which the window system gave to the main window that had the
// keyboard then, are the help's: Alt+X closes it, and the click after it is the main window's.
// Built on Qt's public API alone, the input gate never sees them: Qt drops input meant for a
// window that a modal one blocks before any window gets it (docs/qt-private-api.md), so the help
// stays up and the main window has none of it.
TEST_F(EntryTest, KeysTypedWhileTheHelpOpensAreTheHelps)
{
    const bool seen = vcl::InputGate::SeesBlockedWindowsInput();
    if (!seen)
        std::cout << "The input gate is built on Qt's public API: the keys and the click meant for the main "
                     "window behind the help are dropped by Qt, and checked for that.\n";
    h.Do("Help, Alt+X and Row 1 in one batch", [&] {
        QWidget* main = Form1->Widget();
        const auto at = [main](const vcl::TControl* control) {
            return control->Widget()->mapTo(main, control->Widget()->rect().center());
        };
        harness::input::Click(main->windowHandle(), at(Form1->Button6));
        harness::input::KeyClick(main->windowHandle(), Qt::Key_X, Qt::AltModifier);
        harness::input::Click(main->windowHandle(), at(Form1->Button1));
        harness::input::Deliver();
    });
    if (!seen) {
        h.In(Form3)
            .Do("dropped: the help is still up", [&] {
                EXPECT_TRUE(Form3->Visible());
                EXPECT_EQ(RowsShown(), OnlyRow(0));
            })
            .In(Form3)
            .Press(Qt::Key_X, Qt::AltModifier);
    }
    h.Play();
    EXPECT_EQ(h.Showings("Form3").size(), 1u);
    EXPECT_FALSE(Form3->Visible());
    EXPECT_EQ(RowsShown(), OnlyRow(seen ? 1 : 0));
}

// "Enter Four Sentences" in the middle of a game ends it at once, without a score; the next
// game starts again from number 1.
TEST_F(EntryTest, EnterFourSentencesAbandonsTheGame)
{
    const Texts game1{"one two three four five", "six seven eight nine ten", "alpha beta gamma delta epsilon",
                      "red orange yellow green blue"};
    const Texts game2{"north south east west up", "spring summer autumn winter again", "cats and dogs and birds",
                      "bread butter jam and honey"};
    // The first shuffle swaps rows 1 and 2 once (ten passes); the second makes only 0 draws,
    // which reverse the rows on every pass, eleven passes in all.
    random.draws = {0, 0, 1, 1, 1, 1, 1};
    random.draws.insert(random.draws.end(), 54, 1);

    TypeSentences(game1);
    h.Click(Form1->RadioButton2)
        .In(Form1)
        .Do("number 1 asks for typed row 2",
            [&] { EXPECT_EQ(Sentences(), (Texts{game1[1], game1[0], game1[2], game1[3]})); })
        .Type(game1[1])
        .Press(Qt::Key_Return)
        .In(Form1)
        .Type("alpha beta")
        .Click(Form1->RadioButton1)
        .Do("back to sentence entry", [&] {
            EXPECT_FALSE(GameState.playing);
            EXPECT_TRUE(Form1->RadioButton1->Checked());
            EXPECT_FALSE(Form1->RadioButton2->Checked());
            EXPECT_EQ(Sentences(), (Texts{"", "", "", ""}));
            EXPECT_EQ(Hints(), (Texts{"Click Me", "Click Me", "Click Me", "Click Me"}));
            EXPECT_EQ(RowsShown(), OnlyRow(0)); // row 1 had been revealed
            EXPECT_EQ(Form1->Edit5->Text(), "");
            for (const vcl::TControl* c : {(vcl::TControl*)Form1->Edit5, (vcl::TControl*)Form1->Button5,
                                           (vcl::TControl*)Form1->questionlabel, (vcl::TControl*)Form1->Label4,
                                           (vcl::TControl*)Form1->Image5})
                EXPECT_FALSE(c->Visible()) << c->Name();
            EXPECT_TRUE(Form1->Label9->Visible());
            // What the reset does not touch.
            EXPECT_EQ(GameState.currentNumber, 2);
            EXPECT_EQ(GameState.correctCount, 1);
            EXPECT_EQ(Form1->questionlabel->Caption(), "Enter the sentence for number 2");
        });
    TypeSentences(game2);
    h.Click(Form1->RadioButton2)
        .In(Form1)
        .Do("a new game from number 1", [&] {
            EXPECT_EQ(Sentences(), (Texts{game2[3], game2[2], game2[1], game2[0]}));
            EXPECT_EQ(GameState.currentNumber, 1);
            EXPECT_EQ(GameState.correctCount, 0);
            EXPECT_EQ(Form1->questionlabel->Caption(), "Enter the sentence for number 1");
            EXPECT_EQ(Form1->questionlabel->Color(), vcl::clBlack);
            EXPECT_FALSE(Form1->Edit1->Visible());
        });
    h.Play();
    EXPECT_TRUE(h.LogOf("Form4").empty()); // no score for an abandoned game
    EXPECT_TRUE(h.MessageTexts().empty());
    EXPECT_EQ(random.drawn, 61 + 67);
}

} // namespace
