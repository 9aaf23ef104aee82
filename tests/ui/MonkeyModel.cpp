// The monkey's model of the game following what the program shows: the windows that appear and
// go, the messages, the flash's timer, the shuffle and the verdicts.

#include "MonkeyPlayer.h"
#include "InputGate.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"

#include <QMessageBox>

#include <algorithm>

namespace monkey {

// Makes the model follow a shuffle that ran since it last looked.
bool Player::FollowShuffle()
{
    if (shuffle_.draws == model_.draws)
        return true;
    model_.draws = shuffle_.draws;
    if (!Expect(model_.shufflePending && shuffleBefore_.has_value(), "the sentences were shuffled outside the start of a game"))
        return false;
    // The texts as the boxes hold them, and the captions: moved together, none changed.
    using Row = std::pair<QString, QString>;
    const std::array<Row, 4>& before = *shuffleBefore_;
    std::array<Row, 4> after;
    for (int row = 1; row <= 4; ++row)
        after[static_cast<std::size_t>(row - 1)] = {BoxText(row), QString::fromStdString(RowButton(row)->Caption())};
    std::string was;
    for (const Row& row : before)
        was += "\n    before: \"" + harness::Printable(row.first) + "\" [" + harness::Printable(row.second) + "]";
    for (const Row& row : after)
        was += "\n    after:  \"" + harness::Printable(row.first) + "\" [" + harness::Printable(row.second) + "]";
    bool moved = false;
    for (std::size_t i = 0; i < 3; ++i)
        moved = moved || after[i].first != before[i].first;
    if (!Expect(moved, "the shuffle kept the first three sentences in place:" + was))
        return false;
    std::array<Row, 4> sortedBefore = before, sortedAfter = after;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    if (!Expect(sortedAfter == sortedBefore, "the shuffle did not move the four sentences with their hints unchanged:" + was))
        return false;
    for (int row = 1; row <= 4; ++row)
        boxes_->Set(row - 1, after[static_cast<std::size_t>(row - 1)].first);
    shuffleBefore_.reset();
    model_.hints = Hints();
    model_.shufflePending = false;
    model_.answered = 0;
    model_.correct = 0;
    return true;
}

// A dialog opens only from input to the main window: during a step's action there, from
// queued input, or from input the main window took in the last step but handles once the
// spring-back has run.
bool Player::MayOpen() const
{
    if (!acting_.empty())
        return acting_.back() == Kind::Main;
    return queued_ || actedInMain_;
}

void Player::OnShown(QWidget* window)
{
    if (!Form1 || window == Form1->Widget())
        return;
    if (const auto* box = qobject_cast<const QMessageBox*>(window); box && box->text() == TimersError) {
        Expect(refusing_ > 0, "the timers error while the system has timers");
        return;
    }
    // The score follows the last verdict within the handler that showed both.
    const bool followsVerdict = window == Form4->Widget() && flashHiddenAt_ == h_.Now_ms();
    if (!Expect(followsVerdict || MayOpen(), "window " + NameOf(window) + " appeared without an action in the main window"))
        return;
    // Queued input still to arrive goes to the help and may scroll it.
    if (window == Form3->Widget())
        model_.freshHelp = !queued_ && vcl::InputGate::Instance()->Waiting() == 0;
    if (window == Form4->Widget())
        model_.scoreChecked = false;
    if (window != shufflemessage->Widget())
        return;
    OnFlashShown();
    const std::string caption = shufflemessage->Label1->Caption();
    const vcl::TColor color = shufflemessage->Label1->Color;
    if (caption == "Shuffling Words") {
        if (!Expect(rules::GoAccepts(Sentences()), "a game started with sentences that fail the checks: " + Describe()) ||
            !Expect(color == vcl::clBlue, "the shuffle flash is not blue"))
            return;
        model_.inGame = true;
        model_.shufflePending = true;
        return;
    }
    if (!FollowShuffle() || !Expect(model_.inGame && !model_.shufflePending, "a verdict outside a game"))
        return;
    const int number = model_.answered + 1;
    if (!Expect(number <= 4, "a fifth verdict"))
        return;
    boxes_->Settle();
    const std::string answer = boxes_->Model(4).toStdString();
    const std::string expected = boxes_->Model(number - 1).toStdString();
    const bool match = rules::Same(answer, expected);
    ++model_.answered;
    model_.correct += match ? 1 : 0;
    Expect(match ? caption == "Correct" && color == vcl::clGreen : caption == "No" && color == vcl::clRed,
           "answer \"" + harness::Printable(boxes_->Model(4)) + "\" for \"" + harness::Printable(boxes_->Model(number - 1)) + "\" got \"" + caption + "\"");
}

// The flash's timer: started by the flash's activation unless it is running already (a
// flash closed early leaves it running), stopped by its tick, which closes the flash shown
// then. So a flash closes exactly when the tick is due, and only the player closes it before.
void Player::OnFlashShown()
{
    const long long now = h_.Now_ms();
    std::vector<long long> due;
    for (long long tick : flashDue_) {
        if (tick >= now)
            due.push_back(tick); // a tick due now may come before or after this showing
    }
    const bool runningBefore = std::any_of(due.begin(), due.end(), [now](long long tick) { return tick > now; });
    if (!runningBefore && refusing_ == 0)
        due.push_back(now + 1200);
    flashDue_ = due;
    flashShownAt_ = now;
}

void Player::OnHidden(QWidget* window)
{
    if (!Form1 || !shufflemessage)
        return;
    if (window != Form1->Widget() && Uniform(0, 3) == 0)
        atOnce_ = true; // the next step comes in the same millisecond
    if (window != shufflemessage->Widget())
        return;
    const long long now = h_.Now_ms();
    flashHiddenAt_ = now;
    const bool byTimer = std::find(flashDue_.begin(), flashDue_.end(), now) != flashDue_.end();
    std::string due;
    for (long long tick : flashDue_)
        due.append(" ").append(std::to_string(tick));
    if (closingFlash_) {
        // A tick due in the very millisecond the flash opened may have come just before it.
        const bool missedTick = std::any_of(flashDue_.begin(), flashDue_.end(),
                                            [&](long long tick) { return tick > flashShownAt_ && tick < now; });
        Expect(!missedTick,
               "a flash shown at " + std::to_string(flashShownAt_) + " ms was still open at " + std::to_string(now) +
                   " ms, after its timer was due at" + due + " ms");
        closingFlash_ = false;
    } else {
        Expect(byTimer, "a flash shown at " + std::to_string(flashShownAt_) + " ms closed at " + std::to_string(now) +
                            " ms; its timer was due at" + (due.empty() ? std::string(" no time (refused)") : due) + " ms");
        flashDue_.clear();
    }
    freshAnswer_ = !model_.shufflePending && model_.answered < 4;
    eventsAtVerdict_ = boxes_->Inputs(); // queued input included
    // What the handler that showed the flash goes on with: the shuffle, or (after the first
    // three answers) the answer box emptied for the next number.
    boxes_->Settle();
    if (model_.shufflePending) {
        std::array<std::pair<QString, QString>, 4> before;
        for (int row = 1; row <= 4; ++row)
            before[static_cast<std::size_t>(row - 1)] = {boxes_->Model(row - 1), QString::fromStdString(RowButton(row)->Caption())};
        shuffleBefore_ = before;
        boxes_->Release(0, 3);
    } else if (model_.answered < 4) {
        boxes_->Set(4, QString());
    }
}

// "Enter Four Sentences" selected: the spring-back (under suppressReset) keeps every text,
// the reset empties all five boxes.
void Player::OnEntrySelected(bool on)
{
    if (!on || !Form1)
        return;
    if (!Expect(Form1->RadioButton1->Checked, "\"Enter Four Sentences\" shows its mark without being selected"))
        return;
    if (GameState.suppressReset)
        return;
    if (!Expect(!Form1->Timer1->Enabled, "the reset ran while the spring-back of a failed \"Go\" was pending: "
                                         "the sentences the check kept are lost"))
        return;
    boxes_->Settle();
    boxes_->SetAll(QString());
}

void Player::OnMessage(const std::string& caption, const std::string& text)
{
    if (!Form1)
        return;
    if (text == TimersError)
        return; // judged as it appeared
    if (!Expect(MayOpen(), "a message appeared without an action in the main window: \"" + harness::Printable(text) + "\""))
        return;
    const auto sentences = Sentences();
    bool shortOne = false;
    for (const std::string& sentence : sentences)
        shortOne = shortOne || rules::WordCount(sentence) < 5;
    if (text == NotWhilePlaying) {
        Expect(GameState.playing, "the Click Me message outside a game");
    } else if (text == TooFewWords) {
        ++failedGo_;
        Expect(!GameState.playing && shortOne, "the words message for: " + Describe());
    } else if (text == NotDifferent) {
        ++failedGo_;
        Expect(!GameState.playing && !shortOne && rules::AnyTwoSame(sentences), "the duplicates message for: " + Describe());
    } else {
        Expect(false, "unexpected message \"" + harness::Printable(text) + "\" captioned \"" + caption + "\"");
    }
}

} // namespace monkey
