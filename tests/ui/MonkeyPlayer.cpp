// The monkey's run: the program it starts and starts again, its steps in simulated time, and
// the report of the first check that fails.

#include "MonkeyPlayer.h"
#include "InputGate.h"
#include "Startup.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace monkey {

namespace {

bool Verbose()
{
    const char* verbose = std::getenv("MNEMOX_MONKEY_VERBOSE");
    return verbose && *verbose && *verbose != '0';
}

} // namespace

Player::Player(unsigned seed, int steps)
    : seed_(seed), budget_(steps), verbose_(Verbose()), random_(seed), text_(random_),
      shuffle_(seed * 7919u + 1)
{
    ShuffleRandom = &shuffle_;
    h_.shown = [this](QWidget* w) { OnShown(w); };
    h_.hidden = [this](QWidget* w) { OnHidden(w); };
    h_.message = [this](const std::string& caption, const std::string& text) { OnMessage(caption, text); };
    hands_.target = [this] { return h_.InputWindow(); };
    hands_.closing = [](QWidget* window) {
        const vcl::TForm* form = vcl::TForm::FromWindow(window);
        return !window->isVisible() || (form && form->ModalResult != 0);
    };
    hands_.beforeEvent = [this](QWidget*) {
        if (!acting_.empty() && acting_.back() == Kind::Main)
            actedInMain_ = true;
    };
}

Player::~Player()
{
    h_.shown = nullptr;
    h_.hidden = nullptr;
    h_.message = nullptr;
    StopProgram();
    ShuffleRandom = nullptr;
}

void Player::Run()
{
    StartProgram();
    Schedule();
    h_.Play();
    if (!failed_ && !h_.Failed() && vcl::Application && !vcl::Application->Terminated)
        Check();
    if (!failed_ && !h_.Failed()) {
        EXPECT_GE(scoredGames_, 1) << "seed " << seed_ << ": the monkey finished no game in " << budget_ << " steps";
    }
    std::map<std::string, int> predicted = predictedInputs_;
    if (boxes_) {
        for (const auto& [kind, count] : boxes_->Predicted())
            predicted[kind] += count;
    }
    std::string inputs;
    for (const auto& [kind, count] : predicted)
        inputs += (inputs.empty() ? "" : ", ") + std::to_string(count) + " " + kind;
    std::printf("seed %u: %d steps (main %d, flash %d, help %d, score %d, message box %d), %d games scored, "
                "%d abandoned, %d failed checks of Go, %d restarts\n",
                seed_, stepCount_, stepsIn_[1], stepsIn_[2], stepsIn_[3], stepsIn_[4], stepsIn_[5], scoredGames_,
                abandonedGames_, failedGo_, restarts_);
    std::printf("seed %u: inputs into the boxes predicted: %s\n", seed_, inputs.c_str());
}

void Player::StartProgram()
{
    static const std::array<std::pair<int, int>, 9> screens{{{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1366, 768},
                                                             {1920, 1080}, {2560, 1440}, {1280, 800}, {720, 576}}};
    const auto& screen = screens[static_cast<std::size_t>(Uniform(0, static_cast<int>(screens.size()) - 1))];
    h_.SetScreenSize(screen.first, screen.second);
    GameState = {};
    app_ = std::make_unique<vcl::TApplication>();
    StartUp();
    Form1->Visible = true;
    model_ = Model{};
    model_.draws = shuffle_.draws;
    flashDue_.clear();
    refusing_ = 0;
    h_.RefuseTimers(false);
    std::vector<QLineEdit*> boxes;
    std::vector<std::string> names;
    for (int box = 1; box <= 5; ++box) {
        boxes.push_back(static_cast<QLineEdit*>(Box(box)->Widget()));
        names.push_back(Box(box)->Name());
    }
    boxes_ = std::make_unique<monkey::Boxes>(boxes, names, 80, [this](const std::string& what) { Expect(false, what); });
    // "Enter Four Sentences" becoming selected: by the spring-back, or the reset, which
    // empties all five boxes.
    QObject::connect(static_cast<QRadioButton*>(Form1->RadioButton1->Widget()), &QRadioButton::toggled,
                     boxes_.get(), [this](bool on) { OnEntrySelected(on); });
    instructions_ = Form3->Memo1->Lines->Text();
    Log("program started on a " + std::to_string(screen.first) + " x " + std::to_string(screen.second) + " screen");
}

void Player::StopProgram()
{
    if (boxes_) {
        for (const auto& [kind, count] : boxes_->Predicted())
            predictedInputs_[kind] += count;
    }
    boxes_.reset();
    app_.reset();
    Form1 = nullptr;
    shufflemessage = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
}

// The next step, after a player's reaction time: no one acts twice within a millisecond, so
// a timer that is due at once (the 1 ms spring-back after a failed "Go") runs first.
// Now and then the step comes at once instead: right after a modal window has closed, in
// the same millisecond, before any timer.
void Player::Schedule()
{
    h_.Now().Do("monkey", [this] {
        if (atOnce_) {
            atOnce_ = false;
            Log("at once");
            return Step();
        }
        h_.Wait(Uniform(1, 120));
        h_.Now().Do("monkey", [this] { Step(); });
    });
}

void Player::Step()
{
    if (failed_ || h_.Failed())
        return;
    if (waitMs_ > 0) {
        // The step scheduled before a wait was chosen lets the clock run first.
        h_.Wait(waitMs_);
        waitMs_ = 0;
        Schedule();
        return;
    }
    if (vcl::Application->Terminated) {
        // The main window was closed: that run of the program is over; a fresh one starts.
        if (!Expect(closingMain_, "the program ended without its main window being closed"))
            return;
        closingMain_ = false;
        mayCloseMain_ = false;
        StopProgram();
        ++restarts_;
        StartProgram();
        Schedule();
        return;
    }
    if (!CheckQueuedRow())
        return;
    if (mayCloseMain_ && vcl::InputGate::Instance()->Waiting() == 0) {
        mayCloseMain_ = false; // the Alt+F4 that waited has arrived elsewhere
        closingMain_ = false;
    }
    // Queued input is still arriving while some of it waits its turn (behind a modal window
    // that it opened and closed, or a spring-back).
    if (vcl::InputGate::Instance()->Waiting() == 0)
        queued_ = false;
    // Input the main window took while the spring-back was pending is handled after it, and
    // may lead to another failed check and spring-back.
    if (vcl::Application && KindOf(h_.InputWindow()) == Kind::Main && !Form1->Timer1->Enabled)
        actedInMain_ = false;
    closingFlash_ = false;
    if (refusing_ > 0 && --refusing_ == 0) {
        Log("the system has timers again");
        h_.RefuseTimers(false);
    }
    if (!Check())
        return;
    const Kind kind = KindOf(h_.InputWindow());
    if (stepCount_ >= budget_) {
        // Winding down: close what is open, then end with the main window waiting for input.
        if (kind == Kind::Main)
            return;
        Schedule();
        Perform(kind, [&] { CloseDialog(kind); });
        return;
    }
    ++stepCount_;
    Schedule();
    Perform(kind, [&] { Act(kind); });
}

// Runs one action, knowing which window it was meant for.
void Player::Perform(Kind kind, const std::function<void()>& action)
{
    ++stepsIn_[static_cast<std::size_t>(kind)];
    acting_.push_back(kind);
    action();
    acting_.pop_back();
    // Input of the step that waits its turn (sent after the step's window had closed) goes to
    // whatever window takes input by then, as queued input does.
    if (vcl::InputGate::Instance()->Waiting() > 0)
        queued_ = true;
}

bool Player::Expect(bool condition, const std::string& what)
{
    if (condition)
        return true;
    if (failed_)
        return false;
    failed_ = true;
    std::string tail;
    const std::size_t from = log_.size() > 60 ? log_.size() - 60 : 0;
    for (std::size_t i = from; i < log_.size(); ++i)
        tail += "\n  " + log_[i];
    const std::string picture = std::string(MNEMOX_PICTURE_DIR) + "/monkey-seed-" + std::to_string(seed_) + ".png";
    const bool saved = harness::Harness::SavePicture(h_.InputWindow(), picture);
    ADD_FAILURE() << "seed " << seed_ << ", step " << stepCount_ << ", " << h_.Now_ms() << " ms, in "
                  << h_.InputWindowName() << ": " << what << "\nthe last steps:" << tail
                  << "\nrepeat with: MNEMOX_MONKEY_SEEDS=" << seed_ << " MNEMOX_MONKEY_STEPS=" << budget_
                  << " MNEMOX_MONKEY_VERBOSE=1 ui_tests --gtest_filter='Seeds/MonkeyTest.*'"
                  << (saved ? "\npicture: " + picture : std::string());
    if (vcl::Application)
        vcl::Application->Terminate(); // ends every modal loop; no further step acts
    return false;
}

void Player::Log(const std::string& what)
{
    std::string line = std::string("#") + std::to_string(stepCount_) + " " + std::to_string(h_.Now_ms()) + " ms [" +
                       (h_.InputWindow() ? NameOf(h_.InputWindow()) : std::string("-")) + "] " + what;
    if (verbose_)
        std::printf("%s\n", line.c_str());
    log_.push_back(std::move(line));
}

std::string Player::Describe() const
{
    std::string text;
    for (int row = 1; row <= 4; ++row)
        text += "\n    row " + std::to_string(row) + (RowEdit(row)->Visible ? " (open)" : "") + ": \"" +
                harness::Printable(RowEdit(row)->Text()) + "\" [" + RowButton(row)->Caption() + "]";
    return text;
}

std::string Player::Fingerprint() const
{
    std::string print = Describe() + "|" + Form1->Edit5->Text() + "|" + Form1->questionlabel->Caption();
    for (int i = 0; i < Form1->ComponentCount; ++i) {
        if (const auto* control = dynamic_cast<const vcl::TControl*>(Form1->Components[i]))
            print += control->Visible ? '1' : '0';
    }
    print += std::to_string(GameState.playing) + std::to_string(GameState.currentNumber) +
             std::to_string(GameState.correctCount) + std::to_string(Form1->RadioButton1->Checked) +
             std::to_string(Form1->RadioButton2->Checked);
    const vcl::TWinControl* focus = Form1->ActiveControl();
    return print + (focus ? focus->Name() : std::string("-"));
}

std::string Player::FocusName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? NameOf(focus) + " in " + NameOf(focus->window()) + (QApplication::activePopupWidget() ? " (a popup is open)" : "")
                 : std::string("no widget");
}

std::string Player::NameOf(const QWidget* widget)
{
    if (const vcl::TForm* form = vcl::TForm::FromWindow(widget))
        return form->Name();
    if (const vcl::TControl* control = vcl::TControl::FromWidget(widget))
        return control->Name();
    if (qobject_cast<const QMessageBox*>(widget))
        return "message box";
    const std::string name = widget->objectName().toStdString();
    return name.empty() ? widget->metaObject()->className() : name;
}

Kind Player::KindOf(const QWidget* window)
{
    if (!window)
        return Kind::None;
    if (qobject_cast<const QMessageBox*>(window))
        return Kind::MessageBox;
    const vcl::TForm* form = vcl::TForm::FromWindow(window);
    if (form == Form1)
        return Kind::Main;
    if (form == shufflemessage)
        return Kind::Flash;
    if (form == Form3)
        return Kind::Help;
    if (form == Form4)
        return Kind::Score;
    return Kind::Other;
}

vcl::TEdit* Player::RowEdit(int row)
{
    vcl::TEdit* const edits[] = {Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4};
    return edits[row - 1];
}

vcl::TButton* Player::RowButton(int row)
{
    vcl::TButton* const buttons[] = {Form1->Button1, Form1->Button2, Form1->Button3, Form1->Button4};
    return buttons[row - 1];
}

std::array<std::string, 4> Player::Sentences()
{
    return {Form1->Edit1->Text(), Form1->Edit2->Text(), Form1->Edit3->Text(), Form1->Edit4->Text()};
}

std::array<std::string, 4> Player::Hints()
{
    return {Form1->Button1->Caption(), Form1->Button2->Caption(), Form1->Button3->Caption(), Form1->Button4->Caption()};
}

} // namespace monkey
