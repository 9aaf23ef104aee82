// The three dialogs: the flash that closes itself after one timer interval, the score dialog,
// and the help dialog that can be read at any time without touching the game.

#include "GameFixture.h"
#include "SystemInput.h"

#include "InputGate.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using Texts = std::array<std::string, 4>;
using Spans = std::vector<std::pair<long long, long long>>;

const Texts Typed{"one two three four five", "six seven eight nine ten", "alpha beta gamma delta epsilon",
                  "red orange yellow green blue"};

// Ten passes that swap rows 1 and 2 once.
std::deque<int> SwapDraws()
{
    std::deque<int> draws{0, 0, 1, 1, 1, 1, 1};
    draws.insert(draws.end(), 54, 1);
    return draws;
}

TEST_F(GameTest, ScoreDialogShowsTheShareOfCorrectAnswersAndClosesEveryWay)
{
    struct Showing {
        int correctCount;
        const char* expected;
        std::function<void()> close;
    };
    const std::vector<Showing> showings = {
        {9, "Label1", [&] { h.In(Form4).Click(Form4->Button1); }}, // other values leave the caption
        {0, "0% correct", [&] { h.In(Form4).Press(Qt::Key_Return); }},
        {1, "25% correct", [&] { h.In(Form4).Press(Qt::Key_Space); }},
        {2, "50% correct", [&] { h.In(Form4).Press(Qt::Key_K); }},
        {3, "75% correct", [&] { h.In(Form4).Press(Qt::Key_K, Qt::AltModifier); }},
        {4, "100% correct", [&] { h.In(Form4).CloseWindow(); }},
        {5, "100% correct", [&] { h.In(Form4).Click(Form4->Button1); }},
        {255, "100% correct", [&] { h.In(Form4).Press(Qt::Key_Return); }},
    };
    std::vector<vcl::TModalResult> results;
    for (const Showing& showing : showings) {
        h.Do("score " + std::to_string(showing.correctCount), [&] {
            GameState.correctCount = static_cast<std::uint8_t>(showing.correctCount);
            results.push_back(Form4->ShowModal());
        });
        h.In(Form4).Do("read", [&] {
            EXPECT_EQ(Form4->Label1->Caption(), showing.expected) << "correctCount " << showing.correctCount;
            EXPECT_EQ(Form4->Caption(), "Number Right");
            EXPECT_TRUE(Form4->Button1->Focused());
        });
        showing.close();
    }
    h.Play();
    EXPECT_EQ(results, std::vector<vcl::TModalResult>(showings.size(), vcl::mrCancel));
    EXPECT_FALSE(Form4->Visible());
}

// The keys of a text, as the window system brings them to the window.
void QueueText(QWindow* window, const std::string& text)
{
    for (const char c : text) {
        const Qt::Key key = c >= 'a' && c <= 'z' ? static_cast<Qt::Key>(Qt::Key_A + (c - 'a')) : static_cast<Qt::Key>(c);
        harness::input::KeyClick(window, key, Qt::NoModifier, QString(QChar::fromLatin1(c)));
    }
}

// Input that the window system brings all at once, queued while the program was busy, behind
// the input that closes the score or opens Help, before the desktop has activated the window
// that takes input then: it goes where it would have gone had the player waited.

// In the score: Alt+K, then the README's keys of a new game. Enter opens row 1 (its "Click Me"
// has the focus again), its sentence goes in, Shift+Tab three times reaches row 2's "Click Me",
// Enter opens row 2 and closes row 1, whose button shows its hint, and row 2's sentence goes in.
TEST_F(GameTest, KeysQueuedBehindTheScoreBeginTheNewGame)
{
    TypeSentences(Typed);
    h.Click(Form1->RadioButton2);
    for (int answer = 1; answer <= 4; ++answer)
        h.In(Form1).Type("wrong").Press(Qt::Key_Return);
    h.In(Form4).Do("Alt+K and a new game's keys, all at once", [] {
        QWindow* score = Form4->Widget()->windowHandle();
        harness::input::KeyClick(score, Qt::Key_K, Qt::AltModifier);
        harness::input::KeyClick(score, Qt::Key_Return);
        QueueText(score, "one more time round the rows");
        for (int i = 0; i < 3; ++i)
            harness::input::KeyClick(score, Qt::Key_Backtab, Qt::ShiftModifier);
        harness::input::KeyClick(score, Qt::Key_Return);
        QueueText(score, "and then row two");
        harness::input::Deliver();
    });
    h.In(Form1).Do("the new game", [this] {
        EXPECT_FALSE(Form4->Visible());
        EXPECT_EQ(Sentences(), (Texts{"one more time round the rows", "and then row two", "", ""}));
        EXPECT_EQ(RowsShown(), (std::array<bool, 4>{false, true, false, false}));
        EXPECT_EQ(Hints()[0], "round rows");
        EXPECT_TRUE(Form1->Edit2->Focused());
        EXPECT_EQ(vcl::InputGate::Instance()->Waiting(), 0);
    });
    h.Play();
    EXPECT_EQ(h.Showings("Form4").size(), 1u);
}

// In the main window: a click on "Help", then a turn of the wheel and a click on the scroll bar
// below its thumb where Help's text then stands. Both scroll the text, as they do once Help is
// up. The window system gave them to the main window, which Help now blocks: only the gate's
// door in front of Qt's handling of the window system sees them (docs/qt-private-api.md).
TEST_F(GameTest, PointerInputQueuedBehindTheClickOnHelpScrollsItsText)
{
    if (!vcl::InputGate::SeesBlockedWindowsInput())
        GTEST_SKIP() << "the input gate's door is on Qt's public API, where Qt drops input meant for a window "
                        "that a modal one blocks before the gate sees it";
    struct Case {
        const char* what;
        std::function<void(QWindow* main, QPointF text, QPointF belowThumb)> queue;
    };
    const std::vector<Case> cases = {
        {"the wheel over the text", [](QWindow* main, QPointF text, QPointF) {
             QWindowSystemInterface::handleWheelEvent(main, main->mapFromGlobal(text), text, QPoint(), QPoint(0, -120));
         }},
        {"a click on the scroll bar below its thumb", [](QWindow* main, QPointF, QPointF belowThumb) {
             harness::input::Click(main, main->mapFromGlobal(belowThumb.toPoint()));
         }},
    };
    for (const Case& c : cases) {
        h.In(Form1).Do(std::string("a click on Help and ") + c.what + ", all at once", [&c] {
            QWindow* main = Form1->Widget()->windowHandle();
            QWidget* help = Form1->Button6->Widget();
            // Where Help's text stands once it is up, at its designed place.
            const QPointF origin(Form3->Left + vcl::TForm::FrameWidth,
                                 Form3->Top + vcl::TForm::FrameWidth + vcl::TForm::CaptionHeight);
            const vcl::TMemo* memo = Form3->Memo1;
            const QPointF text = origin + QPointF(memo->Left + memo->Width / 2, memo->Top + memo->Height / 2);
            const QPointF belowThumb = origin + QPointF(memo->Left + memo->Width - 10, memo->Top + memo->Height - 30);
            harness::input::Click(main, help->mapTo(Form1->Widget(), help->rect().center()));
            c.queue(main, text, belowThumb);
            harness::input::Deliver();
        });
        h.In(Form3)
            .Do(std::string("scrolled by ") + c.what, [] {
                EXPECT_TRUE(Form3->Visible());
                EXPECT_GT(Form3->Memo1->TopLine(), 0);
                EXPECT_EQ(vcl::InputGate::Instance()->Waiting(), 0);
            })
            .In(Form3)
            .Press(Qt::Key_X, Qt::AltModifier);
    }
    h.Play();
    EXPECT_FALSE(Form3->Visible());
    EXPECT_EQ(h.Showings("Form3").size(), 2u);
}

// Notes what a window's first paint of each showing shows.
class FirstPaints : public QObject {
public:
    FirstPaints(vcl::TForm* form, std::function<std::string()> seen) : form_(form), seen_(std::move(seen))
    {
        form_->Widget()->installEventFilter(this);
    }
    std::vector<std::string> painted;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            waiting_ = true;
        if (event->type() == QEvent::Paint && waiting_) {
            waiting_ = false;
            painted.push_back(seen_());
        }
        return false;
    }

private:
    vcl::TForm* form_;
    std::function<std::string()> seen_;
    bool waiting_ = true;
};

// A dialog's first frame is its true content: the score of the game just played, the help text
// at its first line, and the flash's bar; and a flash lasts 1200 ms from when that frame is on
// the screen.
TEST_F(GameTest, EveryDialogIsTrueFromItsFirstFrame)
{
    h.SetFrameDelay(30);
    FirstPaints score(Form4, [] { return Form4->Label1->Caption(); });
    FirstPaints help(Form3, [] { return std::to_string(Form3->Memo1->TopLine()); });
    FirstPaints flash(shufflemessage, [] { return shufflemessage->Label1->Caption(); });
    for (int count : {3, 1}) {
        h.Do("score " + std::to_string(count), [count] {
            GameState.correctCount = static_cast<std::uint8_t>(count);
            Form4->ShowModal();
        });
        h.In(Form4).Click(Form4->Button1);
    }
    for (int showing = 0; showing < 2; ++showing)
        h.Click(Form1->Button6).In(Form3).Press(Qt::Key_End, Qt::ControlModifier).In(Form3).Click(Form3->Button1);
    TypeSentences(Typed);
    h.Click(Form1->RadioButton2).In(Form1).Type("wrong").Press(Qt::Key_Return).In(Form1).Do("after the verdict", [] {});
    h.Play();
    EXPECT_EQ(score.painted, (std::vector<std::string>{"75% correct", "25% correct"}));
    EXPECT_EQ(help.painted, (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(flash.painted, (std::vector<std::string>{"Shuffling Words", "No"}));
    const Spans flashes = h.Showings("shufflemessage");
    ASSERT_EQ(flashes.size(), 2u);
    for (const auto& [shown, hidden] : flashes)
        EXPECT_EQ(hidden - shown, 30 + 1200);
}

// A flash closed early through the system menu leaves its timer running until the next tick;
// that tick closes whatever flash is open by then, and after it every flash has its full time.
TEST_F(GameTest, FlashLastsOneTimerIntervalFromTheFirstTickOn)
{
    random.draws = SwapDraws();
    std::vector<std::string> flashes;
    const auto flash = [&] { flashes.push_back(shufflemessage->Label1->Caption()); };

    TypeSentences(Typed);
    h.Click(Form1->RadioButton2)
        .In(shufflemessage)
        .Do("shuffling", flash)
        // The main window takes no input while a flash is shown.
        .Now()
        .Click(Form1->Button1)
        .Now()
        .Click(Form1->RadioButton1)
        .Wait(300)
        .In(shufflemessage)
        .CloseWindow()
        .In(Form1)
        .Do("the game goes on at once", [&] {
            EXPECT_EQ(h.Now_ms(), 300);
            EXPECT_TRUE(GameState.playing);
            EXPECT_TRUE(Form1->RadioButton2->Checked());
            EXPECT_EQ(Sentences(), (Texts{Typed[1], Typed[0], Typed[2], Typed[3]}));
            EXPECT_TRUE(Form1->Edit5->Visible());
            EXPECT_TRUE(shufflemessage->Timer1->Enabled()); // until its next tick
        })
        .Type(Typed[1])
        .Press(Qt::Key_Return) // "Correct" at 300 ms, closed by the tick at 1200 ms
        .In(shufflemessage)
        .Do("correct", flash)
        .Now()
        .Click(Form1->Button5) // a second "Enter Match" does nothing
        .Now()
        .Click(Form1->Button2)
        .Now()
        .Do("Enter in the main window",
            [] {
                harness::input::KeyClick(Form1->Widget()->windowHandle(), Qt::Key_Return);
                harness::input::Deliver();
            })
        .In(Form1)
        .Do("one answer counted", [&] {
            EXPECT_EQ(GameState.currentNumber, 2);
            EXPECT_EQ(GameState.correctCount, 1);
            EXPECT_FALSE(shufflemessage->Timer1->Enabled());
        })
        .Press(Qt::Key_Return) // "No" at 1200 ms, closed early at 1500 ms
        .Wait(300)
        .In(shufflemessage)
        .Do("no", flash)
        .In(shufflemessage)
        .CloseWindow()
        .In(Form1)
        .Do("closed early", [&] { EXPECT_TRUE(shufflemessage->Timer1->Enabled()); })
        .Wait(1000) // the tick at 2400 ms closes nothing that is shown
        .In(Form1)
        .Do("the tick has passed", [&] {
            EXPECT_EQ(h.Now_ms(), 2500);
            EXPECT_FALSE(shufflemessage->Timer1->Enabled());
            EXPECT_FALSE(shufflemessage->Visible());
            EXPECT_EQ(GameState.currentNumber, 3);
        })
        .Press(Qt::Key_Return) // a full 1200 ms again
        .In(shufflemessage)
        .Do("no again", flash);
    h.Play();

    EXPECT_EQ(flashes, (std::vector<std::string>{"Shuffling Words", "Correct", "No", "No"}));
    EXPECT_EQ(h.Showings("shufflemessage"), (Spans{{0, 300}, {300, 1200}, {1200, 1500}, {2500, 3700}}));
    EXPECT_TRUE(h.LogOf("message box").empty());
    EXPECT_EQ(h.PendingTimers(), 0);
}

// The instructions, line by line.
const std::vector<std::string> Instructions = {
    "This memory game is in two parts.",
    "",
    "1, To start or restart, click on the yellow \"Enter Sentences\".",
    "First you type in four sentences. Click on \"Click Me\" buttons",
    "to show each edit bar, then type a sentence. Do this for",
    "numbers one through four.",
    "",
    "The \"click me\" titles will be replaced by one or two words from ",
    "each sentence. Each sentence must be at least five words",
    "long, and all sentences must be different.",
    "",
    "2. Next, you click on the green button \"Go.\" The sentences are ",
    "shuffled. You try to enter in the sentences in the new order 1-4. ",
    "Capitalization doesn't matter. ",
    "",
    "While in Go, you can stop the current game and start over",
    "by clicking on the yellow button \"Enter Sentences\".",
};

class HelpTest : public GameTest {
protected:
    std::vector<std::string> MemoLines() const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < Form3->Memo1->Lines->Count(); ++i)
            lines.push_back((*Form3->Memo1->Lines)[i]);
        return lines;
    }

    // One showing of help: it opens at the first line; the player tries to type, reads down
    // to the end, tries the main window, and closes help in the given way.
    void ReadHelp(const std::string& scroll, Qt::Key scrollKey, std::function<void()> close)
    {
        h.Click(Form1->Button6)
            .In(Form3)
            .Do("opens at the top", [] {
                EXPECT_TRUE(Form3->Visible());
                EXPECT_EQ(Form3->Memo1->SelStart(), 0);
                EXPECT_EQ(Form3->Memo1->SelLength(), 0);
                EXPECT_EQ(Form3->Memo1->TopLine(), 0);
            })
            .In(Form3)
            .Click(Form3->Memo1)
            .In(Form3)
            .Type("zap")
            .In(Form3)
            .Press(Qt::Key_Backspace)
            .In(Form3)
            .Press(Qt::Key_Delete)
            .In(Form3)
            .Paste("pasted")
            .In(Form3)
            .Commit("committed")
            .In(Form3)
            .Press(Qt::Key_A, Qt::ControlModifier)
            .In(Form3)
            .Press(Qt::Key_X, Qt::ControlModifier)
            .In(Form3)
            .Press(Qt::Key_Return)
            .In(Form3)
            .Press(scrollKey, scrollKey == Qt::Key_End ? Qt::ControlModifier : Qt::NoModifier)
            .In(Form3)
            .Press(scrollKey, scrollKey == Qt::Key_End ? Qt::ControlModifier : Qt::NoModifier)
            .In(Form3)
            .Do("scrolled down, " + scroll, [this, scrollKey] {
                EXPECT_EQ(MemoLines(), Instructions); // the text cannot be changed
                EXPECT_GT(Form3->Memo1->TopLine(), 0);
                if (scrollKey == Qt::Key_End) {
                    EXPECT_GT(Form3->Memo1->SelStart(), 0); // the caret went along
                }
            })
            .Now()
            .Click(Form1->Button1) // the main window takes no input meanwhile
            .Now()
            .Click(Form1->RadioButton1);
        close();
    }
    void CloseByExit() { h.In(Form3).Click(Form3->Button1); }
    void CloseByAltX() { h.In(Form3).Press(Qt::Key_X, Qt::AltModifier); }
    void CloseBySystemMenu() { h.In(Form3).CloseWindow(); }
    // With the focus moved from the text to Exit.
    void CloseOnExit(Qt::Key key) { h.In(Form3).Press(Qt::Key_Tab).In(Form3).Press(key); }

    struct Snapshot {
        Texts sentences, hints;
        std::array<bool, 5> shown;
        std::string answer, prompt;
        bool playing;
        int currentNumber, correctCount;
        bool goSelected;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Take() const
    {
        return {Sentences(),
                Hints(),
                {Form1->Edit1->Visible(), Form1->Edit2->Visible(), Form1->Edit3->Visible(), Form1->Edit4->Visible(),
                 Form1->Edit5->Visible()},
                Form1->Edit5->Text(),
                Form1->questionlabel->Visible() ? Form1->questionlabel->Caption() : std::string(),
                GameState.playing,
                GameState.currentNumber,
                GameState.correctCount,
                Form1->RadioButton2->Checked()};
    }
};

TEST_F(HelpTest, HelpCanBeReadInBothPhasesAndLeavesTheGameAsItWas)
{
    random.draws = SwapDraws();
    Snapshot before;
    const auto take = [&] { before = Take(); };
    const auto same = [&] { EXPECT_TRUE(Take() == before); };

    // Sentence entry, half-way through row 2.
    h.Click(Form1->Button1).Type(Typed[0]).Click(Form1->Button2).Type("six seven").Do("entry", take);
    h.Click(Form1->Button6)
        .In(Form3)
        .Do("first showing", [&] {
            EXPECT_TRUE(Form3->Memo1->Focused());
            EXPECT_EQ(MemoLines(), Instructions);
            EXPECT_TRUE(Form3->Memo1->ReadOnly());
        })
        .In(Form3)
        .Click(Form3->Button1);
    ReadHelp("by Ctrl+End", Qt::Key_End, [&] { CloseByExit(); });
    h.In(Form1).Do("entry as it was", same);
    ReadHelp("by Page Down", Qt::Key_PageDown, [&] { CloseByAltX(); });
    h.In(Form1).Do("entry as it was", same);
    ReadHelp("by Ctrl+End", Qt::Key_End, [&] { CloseOnExit(Qt::Key_X); });
    h.In(Form1).Do("entry as it was", same);
    // The player finishes row 2 where the text was left.
    h.Click(Form1->Edit2).Type(" eight nine ten").Click(Form1->Button3).Type(Typed[2]).Click(Form1->Button4).Type(Typed[3]);
    h.Click(Form1->RadioButton2).In(Form1).Type(Typed[1]).Press(Qt::Key_Return);

    // Recall, half-way through the answer for number 2.
    h.In(Form1).Type("one two").Do("recall", take);
    ReadHelp("by Page Down", Qt::Key_PageDown, [&] { CloseOnExit(Qt::Key_Return); });
    h.In(Form1).Do("recall as it was", same);
    ReadHelp("by Ctrl+End", Qt::Key_End, [&] { CloseBySystemMenu(); });
    h.In(Form1).Do("recall as it was", same);
    ReadHelp("by Page Down", Qt::Key_PageDown, [&] { CloseOnExit(Qt::Key_Space); });
    h.In(Form1).Do("recall as it was", same);
    h.Click(Form1->Edit5).Type(" three four five").Press(Qt::Key_Return).In(shufflemessage).Do("verdict", [&] {
        EXPECT_EQ(shufflemessage->Label1->Caption(), "Correct");
    });
    h.Play();

    EXPECT_EQ(GameState.correctCount, 2);
    EXPECT_TRUE(h.LogOf("message box").empty());
    EXPECT_EQ(h.Showings("Form3").size(), 7u);
}

} // namespace
