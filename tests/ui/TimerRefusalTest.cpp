// When the system has no timer left: the error box, and a game that goes on without losing a
// sentence. A refused timer stays disabled, so the next use of it asks the system again.

#include "GameFixture.h"

#include <QMessageBox>

#include <vector>

namespace {

using Texts = std::array<std::string, 4>;

// Each sentence has exactly five words, the fewest the game accepts, so a rejected Go comes from
// the rows left empty and not from these texts.
const Texts Typed{"one two three four five", "six seven eight nine ten", "alpha beta gamma delta epsilon",
                  "red orange yellow green blue"};

// The helper queues its steps on h like the tests do, so its checks run during Play, at the point
// of the sequence where it was called.
class TimerRefusalTest : public GameTest {
protected:
    // The error box is open: its text, caption and stop icon.
    void ExpectErrorBox()
    {
        h.InMessageBox()
            .Do("error box", [this] {
                auto* box = qobject_cast<QMessageBox*>(h.InputWindow());
                // A failed ASSERT leaves just this lambda, before box is dereferenced; the queued
                // Return is still pressed.
                ASSERT_NE(box, nullptr);
                // The exception's own text has no full stop; the box shows it with one added.
                EXPECT_EQ(box->text().toStdString(), "Not enough timers available.");
                EXPECT_EQ(box->windowTitle().toStdString(), "Mnemox");
                EXPECT_EQ(box->icon(), QMessageBox::Critical);
            })
            .InMessageBox()
            .Press(Qt::Key_Return);
    }
};

// Closing the "at least 5 words" message makes the form ask for the timer that would move the
// selection back from Go. With that timer refused, the selection stays on Go, and the test checks
// that rows can still be filled in and that a click on RadioButton1 clears them.
TEST_F(TimerRefusalTest, FailedGoWithoutATimerKeepsGoSelectedUntilTheReset)
{
    // Called directly and not as a queued step, so timers are refused from the first step of Play.
    h.RefuseTimers(true);
    h.Click(Form1->Button1)
        .Type(Typed[0])
        .Click(Form1->RadioButton2) // rows 2 to 4 are empty
        .InMessageBox()
        .Press(Qt::Key_Return); // the spring-back's timer is refused
    ExpectErrorBox();
    h.In(Form1)
        .Do("Go stays selected", [&] {
            EXPECT_TRUE(Form1->RadioButton2->Checked());
            EXPECT_FALSE(Form1->RadioButton1->Checked());
            EXPECT_FALSE(GameState.playing);
            // If this flag stayed set, the later click on RadioButton1 could not be relied on to
            // clear the rows.
            EXPECT_FALSE(GameState.suppressReset);
            EXPECT_FALSE(Form1->Timer1->Enabled());
            EXPECT_EQ(Sentences(), (Texts{Typed[0], "", "", ""}));
            EXPECT_EQ(Hints(), (Texts{"three five", "Click Me", "Click Me", "Click Me"}));
            EXPECT_TRUE(Form1->Label9->Visible());
        })
        // The Click Me buttons still work.
        .Click(Form1->Button2)
        .Type(Typed[1])
        .Click(Form1->Button2)
        .Do("row 2 entered", [&] {
            // The first click on Button2 opened the edit box; the second one stored its text and
            // hid it.
            EXPECT_FALSE(Form1->Edit2->Visible());
            EXPECT_EQ(Sentences(), (Texts{Typed[0], Typed[1], "", ""}));
            EXPECT_EQ(Hints(), (Texts{"three five", "eight seven", "Click Me", "Click Me"}));
        })
        .Click(Form1->RadioButton2) // already selected: nothing
        .Do("timers again", [&] { h.RefuseTimers(false); })
        .Click(Form1->RadioButton1) // the full reset
        .Do("reset", [&] {
            EXPECT_TRUE(Form1->RadioButton1->Checked());
            EXPECT_EQ(Sentences(), (Texts{"", "", "", ""}));
        })
        .Click(Form1->Button3)
        .Type(Typed[2])
        .Click(Form1->RadioButton2)
        .InMessageBox()
        .Press(Qt::Key_Return) // this time the timer runs
        .Wait(1)
        .Do("sprung back", [&] {
            // Timer1 has an interval of 1 ms, so the wait of 1 is enough for its tick.
            EXPECT_TRUE(Form1->RadioButton1->Checked());
            EXPECT_FALSE(Form1->RadioButton2->Checked());
            EXPECT_FALSE(Form1->Timer1->Enabled());
            // Unlike the player's own click on RadioButton1, which emptied all four rows, the
            // timer's return to it keeps the sentence in row 3.
            EXPECT_EQ(Sentences(), (Texts{"", "", Typed[2], ""}));
        });
    h.Play();

    const auto messages = h.Messages();
    // Two rejected Go clicks and one refused timer. The click on Go while it was already selected
    // adds nothing; a repeated check of the rows would have made a fourth message.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].text, "All sentences must be at least 5 words");
    EXPECT_EQ(messages[1].text, "Not enough timers available.");
    EXPECT_EQ(messages[1].caption, "Mnemox");
    EXPECT_EQ(messages[2].text, "All sentences must be at least 5 words");
    EXPECT_EQ(h.PendingTimers(), 0);
}

// Three flashes are followed: the shuffle notice and the first verdict get no timer and wait for
// the player, the second verdict gets one and closes by itself.
TEST_F(TimerRefusalTest, FlashWithoutATimerStaysUntilThePlayerClosesIt)
{
    // Ten passes that swap rows 1 and 2 once.
    random.draws = {0, 0, 1, 1, 1, 1, 1};
    // Appends 54 copies of 1 to the seven draws above, 61 in all.
    random.draws.insert(random.draws.end(), 54, 1);
    const Texts rows{Typed[1], Typed[0], Typed[2], Typed[3]};

    TypeSentences(Typed);
    // The refusal is a queued step here, so it takes effect after the sentences are typed and just
    // before Go.
    h.Do("no timers", [&] { h.RefuseTimers(true); }).Click(Form1->RadioButton2);
    ExpectErrorBox();
    h.Wait(60000)
        .In(shufflemessage)
        .Do("still shown a minute later", [&] {
            EXPECT_TRUE(shufflemessage->Visible());
            EXPECT_EQ(shufflemessage->Label1->Caption(), "Shuffling Words");
            EXPECT_FALSE(shufflemessage->Timer1->Enabled());
            // The rows change order after the flash has closed, so a flash that stays open also
            // holds back the start of the game.
            EXPECT_EQ(Sentences(), Typed); // not shuffled yet
        })
        .In(shufflemessage)
        .CloseWindow()
        .In(Form1)
        .Do("the game goes on", [&] {
            EXPECT_TRUE(GameState.playing);
            EXPECT_EQ(Sentences(), rows);
            EXPECT_TRUE(Form1->Edit5->Visible());
            EXPECT_TRUE(Form1->Button5->Visible());
            // The answer that follows is typed without a click, so it depends on this focus.
            EXPECT_TRUE(Form1->Edit5->Focused());
            EXPECT_EQ(GameState.currentNumber, 1);
        })
        .Type(rows[0])
        .Press(Qt::Key_Return); // the verdict's flash asks for a timer again, in vain
    ExpectErrorBox();
    h.In(shufflemessage)
        .Do("verdict", [&] { EXPECT_EQ(shufflemessage->Label1->Caption(), "Correct"); })
        .In(shufflemessage)
        .CloseWindow()
        .In(Form1)
        .Do("row 1 revealed; timers again", [&] {
            EXPECT_TRUE(Form1->Edit1->Visible());
            EXPECT_EQ(Form1->questionlabel->Caption(), "Enter the sentence for number 2");
            // Must come before the next Return, whose flash then gets its timer.
            h.RefuseTimers(false);
        })
        .Press(Qt::Key_Return) // an empty answer: its flash closes itself
        .In(Form1)
        .Do("row 2 revealed", [&] {
            EXPECT_TRUE(Form1->Edit2->Visible());
            // Still 1: the right answer for row 1 counted, the empty one for row 2 did not.
            EXPECT_EQ(GameState.correctCount, 1);
            EXPECT_EQ(Sentences(), rows);
        });
    h.Play();

    const auto messages = h.Messages();
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& message : messages)
        EXPECT_EQ(message.text, "Not enough timers available.");
    const auto flashes = h.LogOf("shufflemessage");
    // Three flashes with two entries each, one for appearing and one for closing.
    ASSERT_EQ(flashes.size(), 6u);
    EXPECT_EQ(flashes[0].timeMs, 0);
    EXPECT_EQ(flashes[1].timeMs, 60000); // closed by the player
    // Entries 4 and 5 belong to the third flash; their difference is how long it stayed open on
    // its own timer, wherever on the clock it began.
    EXPECT_EQ(flashes[5].timeMs - flashes[4].timeMs, 1200);
}

} // namespace
