// A seeded monkey plays the real forms in simulated time: random but valid player input into
// whatever window takes input, with a bias that makes games go on, and after every step a check
// of what must always hold, against a model of the game kept by the monkey itself.
//
// The model is the monkey's own: the texts of the five edit boxes predicted input by input
// (MonkeyBoxes.h), the sentence rules as the monkey reads them (MonkeyRules.h), the shuffle
// judged on the texts as the boxes hold them, the flash's timer followed tick by tick. Its
// hands reach every way in: keys (held down, queued, with every modifier), input methods,
// the clipboard, drag and drop, all three mouse buttons and the context menus, the
// accessibility actions, steps that come in the very millisecond a modal window closed, and a
// system that refuses timers now and then.
//
// Each monkey step runs when the program waits for input (in the main window or in the nested
// loop of a modal window), checks the invariants, schedules the next step and then acts once;
// an action that opens a modal window gives that window the next steps through its nested loop.
// Environment (this test program only): MNEMOX_MONKEY_SEEDS ("1-8", "3,9,20-40"),
// MNEMOX_MONKEY_STEPS (steps per seed), MNEMOX_MONKEY_VERBOSE=1 prints every step.

#include "Harness.h"
#include "InputGate.h"
#include "Monkey.h"
#include "MonkeyBoxes.h"
#include "MonkeyRules.h"
#include "Startup.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using monkey::ToUtf8;
namespace rules = monkey::rules;

// ---- what to run ----------------------------------------------------------------------------------

std::vector<unsigned> SeedsToRun()
{
    const char* wanted = std::getenv("MNEMOX_MONKEY_SEEDS");
    std::vector<unsigned> seeds;
    if (!wanted || !*wanted) {
        for (unsigned seed = 1; seed <= 8; ++seed)
            seeds.push_back(seed);
        return seeds;
    }
    std::stringstream list(wanted);
    std::string item;
    while (std::getline(list, item, ',')) {
        const auto dash = item.find('-');
        const unsigned first = static_cast<unsigned>(std::stoul(item.substr(0, dash)));
        const unsigned last = dash == std::string::npos ? first : static_cast<unsigned>(std::stoul(item.substr(dash + 1)));
        for (unsigned seed = first; seed <= last; ++seed)
            seeds.push_back(seed);
    }
    return seeds;
}

int StepsPerSeed()
{
    const char* steps = std::getenv("MNEMOX_MONKEY_STEPS");
    return steps && *steps ? std::atoi(steps) : 4000;
}

bool Verbose()
{
    const char* verbose = std::getenv("MNEMOX_MONKEY_VERBOSE");
    return verbose && *verbose && *verbose != '0';
}

// ---- the world the monkey watches ---------------------------------------------------------------

// The harness, telling the monkey about every window and message as it appears.
class WatchingHarness : public harness::Harness {
public:
    std::function<void(QWidget*)> shown, hidden;
    std::function<void(const std::string&, const std::string&)> message;

    void WindowShown(QWidget* window) override
    {
        Harness::WindowShown(window);
        if (shown)
            shown(window);
    }
    void WindowHidden(QWidget* window) override
    {
        Harness::WindowHidden(window);
        if (hidden)
            hidden(window);
    }
    void MessageShown(const std::string& caption, const std::string& text) override
    {
        Harness::MessageShown(caption, text);
        if (message)
            message(caption, text);
    }
};

// The shuffle's source: seeded, and counting its draws so that the monkey knows a shuffle ran.
class CountingRandom : public mnemox::RandomSource {
public:
    explicit CountingRandom(unsigned seed) : engine_(seed) {}
    long long draws = 0;
    int Random(int n) override
    {
        ++draws;
        return std::uniform_int_distribution<int>(0, n - 1)(engine_);
    }

private:
    std::mt19937 engine_;
};

enum class Kind { None, Main, Flash, Help, Score, MessageBox, Other };

const char* const NotWhilePlaying = "To enter new sentences,\r\nClick on the yellow \"Enter four Sentences\"";
const char* const TooFewWords = "All sentences must be at least 5 words";
const char* const NotDifferent = "All sentences must be different";
const char* const TimersError = "Not enough timers available.";
const char* const Scores[] = {"0% correct", "25% correct", "50% correct", "75% correct", "100% correct"};

struct Prompt {
    const char* caption;
    vcl::TColor color, fontColor;
};
const Prompt Prompts[] = {
    {"Enter the sentence for number 1", vcl::clBlack, vcl::clWhite},
    {"Enter the sentence for number 2", vcl::clLime, vcl::clBlack},
    {"Enter the sentence for number 3", vcl::clNavy, vcl::clWhite},
    {"Enter the sentence for number 4", vcl::clPurple, vcl::clWhite},
};

// ---- the monkey ----------------------------------------------------------------------------------

class Monkey {
public:
    Monkey(unsigned seed, int steps) : seed_(seed), budget_(steps), random_(seed), text_(random_), shuffle_(seed * 7919u + 1)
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

    ~Monkey()
    {
        h_.shown = nullptr;
        h_.hidden = nullptr;
        h_.message = nullptr;
        StopProgram();
        ShuffleRandom = nullptr;
    }

    void Run()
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

private:
    // ---- the program ---------------------------------------------------------------------------
    void StartProgram()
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

    void StopProgram()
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

    // ---- steps ---------------------------------------------------------------------------------
    // The next step, after a player's reaction time: no one acts twice within a millisecond, so
    // a timer that is due at once (the 1 ms spring-back after a failed "Go") runs first.
    // Now and then the step comes at once instead: right after a modal window has closed, in
    // the same millisecond, before any timer.
    void Schedule()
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

    void Step()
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
    void Perform(Kind kind, const std::function<void()>& action)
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

    // ---- choosing actions ---------------------------------------------------------------------
    void Act(Kind kind)
    {
        const int roll = Uniform(0, 99);
        switch (kind) {
        case Kind::Main:
            if (roll < 60)
                return Progress();
            if (roll < 62)
                return ClickHelp();
            return Chaos(kind);
        case Kind::Flash:
            if (roll < 55)
                return Wait(Uniform(100, 1300));
            if (roll < 60)
                return SystemClose();
            if (roll < 70)
                return Blocked();
            return Chaos(kind);
        case Kind::MessageBox:
            if (roll < 6 && AfterFailedGo())
                return CloseAndClickRow();
            [[fallthrough]];
        case Kind::Help:
        case Kind::Score:
            if (roll < 30)
                return CloseDialog(kind);
            if (roll < 40)
                return Blocked();
            return Chaos(kind);
        default:
            Expect(false, "an unknown window takes input: " + h_.InputWindowName());
        }
    }

    // An action that moves the game on.
    void Progress()
    {
        if (!GameState.playing) {
            if (Form1->RadioButton2->Checked) {
                if (Form1->Timer1->Enabled)
                    return Wait(Uniform(1, 5)); // the spring-back after a failed check
                return ClickControl(Form1->RadioButton1); // its timer was refused: the player resets
            }
            const int row = RowToFill();
            const auto sentences = Sentences();
            const bool allWritten = std::none_of(sentences.begin(), sentences.end(), [](const std::string& s) { return s.empty(); });
            if (row == 0 || (allWritten && Uniform(0, 3) == 0) || Uniform(0, 19) == 0)
                return ClickControl(Form1->RadioButton2);
            vcl::TEdit* edit = RowEdit(row);
            if (!edit->Visible)
                return ClickControl(RowButton(row));
            if (!edit->Focused())
                return ClickControl(edit);
            // Now and then a sentence that "Go" must refuse: a word short, or another row's again.
            const int near = Uniform(0, 19);
            if (near < 2)
                return ReplaceText(QString::fromStdString(text_.Sentence(4)));
            if (near < 4 && row > 1 && !sentences[0].empty())
                return ReplaceText(QString::fromStdString(text_.SameSentence(sentences[static_cast<std::size_t>(Uniform(0, row - 2))])));
            // Pasted sentences bring a U+FEFF in front now and then, or half an emoji.
            const QString sentence = QString::fromStdString(text_.Sentence(Uniform(5, 8)));
            return ReplaceText(near < 7 ? text_.Blemished(sentence) : sentence);
        }
        const int number = GameState.currentNumber;
        if (number < 1 || number > 4)
            return Chaos(Kind::Main);
        if (!Form1->Edit5->Focused())
            return ClickControl(Form1->Edit5);
        if (BoxText(5).isEmpty()) {
            const QString expected = BoxText(number);
            const int choice = Uniform(0, 9);
            if (choice < 5)
                return ReplaceText(expected);
            if (choice < 8)
                return ReplaceText(QString::fromStdString(text_.SameSentence(expected.toStdString())));
            if (choice < 9)
                return ReplaceText(expected + "x");
            return ReplaceText(BoxText(number % 4 + 1));
        }
        if (Uniform(0, 2) == 0)
            return ClickControl(Form1->Button5);
        return Key(Qt::Key_Return);
    }

    // The first row whose sentence would fail the checks of "Go"; 0 when all four would pass.
    int RowToFill() const
    {
        std::array<std::string, 4> sentences = Sentences();
        for (int row = 1; row <= 4; ++row) {
            if (rules::WordCount(sentences[static_cast<std::size_t>(row - 1)]) < 5)
                return row;
            for (int before = 1; before < row; ++before) {
                if (rules::Same(sentences[static_cast<std::size_t>(row - 1)], sentences[static_cast<std::size_t>(before - 1)]))
                    return row;
            }
        }
        return 0;
    }

    // Selects the focused box's text and puts this one in its place, by one of the ways a
    // player has.
    void ReplaceText(const QString& text)
    {
        QWidget* window = h_.InputWindow();
        QWidget* focus = QApplication::focusWidget();
        const int way = Uniform(0, 7);
        Log("replace the text with \"" + harness::Printable(text) + "\" (way " + std::to_string(way) + ")");
        hands_.Key(window, Qt::Key_A, Qt::ControlModifier);
        switch (way) {
        case 0:
            return hands_.Commit(text);
        case 1:
            return hands_.Paste(text, false);
        case 2: // dragged in from another program, once the box is emptied
            hands_.Key(window, Qt::Key_Delete);
            if (focus && focus->isVisible())
                return hands_.Drop(focus, focus->rect().center(), text);
            return;
        case 3: // the context menu's Paste
            QGuiApplication::clipboard()->setText(text);
            if (focus)
                return ContextMenu(focus, "Paste");
            return;
        default:
            return hands_.Type(text);
        }
    }

    // Anything a player can do in the window that takes input.
    void Chaos(Kind kind)
    {
        QWidget* window = h_.InputWindow();
        const int roll = Uniform(0, 99);
        if (roll < 24)
            return ClickAnything(window);
        if (roll < 27)
            return ClickAnything(window, Uniform(0, 2) ? Qt::RightButton : Qt::MiddleButton);
        if (roll < 30) {
            const QPoint at(Uniform(0, std::max(0, window->width() - 1)), Uniform(0, std::max(0, window->height() - 1)));
            Log("double-click at " + Point(at));
            return hands_.DoubleClick(window, at);
        }
        if (roll < 40) {
            const QString text = text_.AnyUtf16(Uniform(0, 9) == 0 ? 100 : 12);
            Log("type \"" + harness::Printable(text) + "\"");
            return hands_.Type(text);
        }
        if (roll < 45) {
            const QString text = text_.AnyUtf16(Uniform(0, 4) == 0 ? 120 : 20);
            Log("commit \"" + harness::Printable(text) + "\"");
            return hands_.Commit(text);
        }
        if (roll < 48) {
            std::vector<QString> drafts;
            for (int i = Uniform(1, 3); i > 0; --i)
                drafts.push_back(text_.AnyUtf16(6));
            const QString final = Uniform(0, 3) == 0 ? QString() : text_.AnyUtf16(8);
            const bool enter = Uniform(0, 3) == 0;
            Log("compose, then " + (final.isEmpty() ? std::string("cancel") : "commit \"" + harness::Printable(final) + "\"") +
                (enter ? ", Enter while composing" : ""));
            return hands_.Compose(drafts, final, enter);
        }
        if (roll < 53) {
            const QString text = Uniform(0, 1) ? QString::fromStdU32String(text_.OfLength(Uniform(81, 200))) : text_.AnyUtf16(40);
            Log("paste \"" + harness::Printable(text) + "\"");
            return hands_.Paste(text, Uniform(0, 3) == 0);
        }
        if (roll < 56) {
            if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == window)
                return ContextMenu(focus, QString());
            return ClickAnything(window, Qt::RightButton);
        }
        if (roll < 59)
            return DropAnywhere(window);
        if (roll < 62)
            return HoldKey();
        if (roll < 65)
            return Batch();
        if (roll < 68)
            return AccessibleAction(window);
        if (roll < 90)
            return RandomKey(kind);
        if (roll < 95)
            return Wait(Uniform(0, 3) == 0 ? Uniform(1000, 3000) : Uniform(1, 300));
        if (roll < 96 && refusing_ == 0) {
            refusing_ = Uniform(2, 40);
            Log("the system refuses timers for " + std::to_string(refusing_) + " steps");
            h_.RefuseTimers(true);
            return;
        }
        if (kind == Kind::Main) {
            if (Uniform(0, 24) == 0)
                return CloseMain();
            return ClickHelp();
        }
        return SystemClose();
    }

    // The visible controls of a window, labels and pictures included.
    std::vector<QWidget*> Targets(QWidget* window) const
    {
        std::vector<QWidget*> targets;
        if (const vcl::TForm* form = vcl::TForm::FromWindow(window)) {
            for (int i = 0; i < form->ComponentCount; ++i) {
                const auto* control = dynamic_cast<const vcl::TControl*>(form->Components[i]);
                if (control && control->Visible && control->Widget()->isVisible())
                    targets.push_back(control->Widget());
            }
        } else {
            for (QWidget* child : window->findChildren<QWidget*>()) {
                if (child->isVisible())
                    targets.push_back(child);
            }
        }
        return targets;
    }

    QPoint Inside(const QWidget* widget)
    {
        return QPoint(Uniform(0, std::max(0, widget->width() - 1)), Uniform(0, std::max(0, widget->height() - 1)));
    }

    // The edit boxes' (and the memo's) context menu, opened with the right button: one of its
    // commands, or none.
    void ContextMenu(QWidget* widget, const QString& wanted)
    {
        QWidget* window = widget->window();
        Log("right-click " + NameOf(widget) + " for its menu");
        RightClick(window, widget->mapTo(window, Inside(widget)), wanted);
    }

    void ChooseFromMenu(const QString& wanted)
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        std::vector<QAction*> commands;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && (wanted.isEmpty() || CommandOf(action) == wanted))
                commands.push_back(action);
        }
        if (commands.empty() || Uniform(0, 9) == 0) {
            Log("menu closed with Escape");
            QTest::keyClick(menu, Qt::Key_Escape);
            if (menu->isVisible())
                menu->close();
            return;
        }
        QAction* action = commands[static_cast<std::size_t>(Uniform(0, static_cast<int>(commands.size()) - 1))];
        const QString command = CommandOf(action);
        Log("menu: " + command.toStdString() + (action->isEnabled() ? "" : " (disabled)"));
        menu->close();
        if (!action->isEnabled())
            return;
        // The menu belongs to the control under the pointer, which may lie over the one aimed at.
        if (auto* box = qobject_cast<QLineEdit*>(menu->parentWidget()); box && boxes_->Index(box) >= 0)
            boxes_->Expect(box, "menu " + command.toStdString(), boxes_->ForCommand(box, command));
        action->trigger();
    }

    // A menu command as the menu shows it, without its access key and shortcut: "Select All".
    static QString CommandOf(const QAction* action)
    {
        return action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    }

    // Text dragged from another program onto any control of the window.
    void DropAnywhere(QWidget* window)
    {
        const std::vector<QWidget*> targets = Targets(window);
        if (targets.empty())
            return;
        QWidget* widget = targets[static_cast<std::size_t>(Uniform(0, static_cast<int>(targets.size()) - 1))];
        const QString text = Uniform(0, 3) == 0 ? QString::fromStdString(text_.Sentence(Uniform(1, 6))) : text_.AnyUtf16(30);
        const QPoint at = Inside(widget);
        Log("drop \"" + harness::Printable(text) + "\" on " + NameOf(widget) + " at " + Point(at));
        hands_.Drop(widget, at, text);
    }

    // A key held down long enough to repeat.
    void HoldKey()
    {
        struct Held {
            Qt::Key key;
            QString text;
        };
        const char letter = static_cast<char>('a' + Uniform(0, 25));
        const Held keys[] = {{static_cast<Qt::Key>(Qt::Key_A + (letter - 'a')), QString(QChar(letter))},
                             {Qt::Key_Space, QStringLiteral(" ")},
                             {Qt::Key_Backspace, QString(QChar(8))},
                             {Qt::Key_Delete, QString(QChar(0x7F))},
                             {Qt::Key_Left, QString()},
                             {Qt::Key_Return, QStringLiteral("\r")}};
        const Held& held = keys[Uniform(0, 5)];
        const int count = Uniform(2, 30);
        Log("hold " + QKeySequence(held.key).toString().toStdString() + " for " + std::to_string(count) + " presses");
        hands_.HoldKey(h_.InputWindow(), held.key, held.text, count);
    }

    // Input that piles up while the program is busy and arrives all at once: the first of it
    // may open or close a modal window before the rest is delivered.
    void Batch()
    {
        std::string what = "queued:";
        for (int n = Uniform(2, 4); n > 0; --n) {
            // Mostly for the main window, whether or not it takes input.
            QWidget* window = Uniform(0, 2) ? Form1->Widget() : h_.InputWindow();
            if (Uniform(0, 2) == 0) {
                static const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Space, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_A};
                const Qt::Key key = keys[Uniform(0, 4)];
                const QString text = key == Qt::Key_Return ? "\r" : key == Qt::Key_Space ? " " : key == Qt::Key_A ? "a" : "";
                what += " key " + QKeySequence(key).toString().toStdString() + " to " + NameOf(window);
                hands_.QueueKey(window, key, text);
                continue;
            }
            const std::vector<QWidget*> targets = Targets(window);
            if (targets.empty())
                continue;
            QWidget* widget = targets[static_cast<std::size_t>(Uniform(0, static_cast<int>(targets.size()) - 1))];
            what += " click " + NameOf(widget);
            hands_.QueueClick(window, widget->mapTo(window, widget->rect().center()));
        }
        Log(what);
        queued_ = true;
    }

    // The message box of a failed "Go", with every row closed and the system's timers at hand.
    bool AfterFailedGo() const
    {
        // Not while another step waits for the box to close: what it still has to send would
        // come between.
        if (acting_.size() != 1 || refusing_ > 0 || GameState.playing || !Form1->RadioButton2->Checked ||
            vcl::Application->ModalWindows().size() != 1)
            return false;
        const vcl::TEdit* const edits[] = {Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4};
        return std::none_of(std::begin(edits), std::end(edits), [](const vcl::TEdit* e) { return e->Visible(); });
    }

    // Return for the message box, a click on a row's "Click Me" and a letter behind it, queued as
    // on a busy machine (the letter for the box, which has the keyboard): once the box has gone
    // and the selection has sprung back, the click opens its row, once, and the letter goes into
    // the row's box, once. A lost, doubled or reordered piece leaves another row or another text.
    void CloseAndClickRow()
    {
        const int row = Uniform(1, 4);
        const vcl::TButton* const buttons[] = {Form1->Button1, Form1->Button2, Form1->Button3, Form1->Button4};
        QWidget* main = Form1->Widget();
        QWidget* button = buttons[row - 1]->Widget();
        Log("queued: key Return to the message box, click Button" + std::to_string(row) + ", key Q");
        hands_.QueueKey(h_.InputWindow(), Qt::Key_Return, "\r");
        QWidget* box = h_.InputWindow();
        hands_.QueueClick(main, button->mapTo(main, button->rect().center()));
        hands_.QueueKey(box, Qt::Key_Q, "q");
        queued_ = true;
        expectRow_ = row;
        const vcl::TEdit* const edits[] = {Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4};
        rowTextBefore_ = edits[row - 1]->Text();
    }

    // The row the queued click opened, at the next step, once all of it has arrived.
    bool CheckQueuedRow()
    {
        const int row = expectRow_;
        expectRow_ = 0;
        // Something else comes between: the step comes at once, before all of it has arrived, or
        // the system has refused the spring-back its timer.
        if (row == 0 || vcl::InputGate::Instance()->Waiting() > 0 || KindOf(h_.InputWindow()) != Kind::Main ||
            refusing_ > 0)
            return true;
        const vcl::TEdit* const edits[] = {Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4};
        for (int r = 1; r <= 4; ++r) {
            if (!Expect(edits[r - 1]->Visible() == (r == row),
                        "the click on row " + std::to_string(row) + "'s button queued behind the Return that closed "
                        "the message box was not handled once: row " + std::to_string(r) + " is " +
                        (edits[r - 1]->Visible() ? "open" : "closed")))
                return false;
        }
        // The letter replaces the text the box selects as it opens, or goes in at the cursor.
        const std::string text = edits[row - 1]->Text();
        return Expect(text == "q" || text == "q" + rowTextBefore_ || text == rowTextBefore_ + "q",
                      "the letter queued behind the click on row " + std::to_string(row) + "'s button left \"" +
                          harness::Printable(text) + "\" in its box, which held \"" +
                          harness::Printable(rowTextBefore_) + "\"");
    }

    // What a screen reader does to a button or a radio button: its press or toggle action.
    void AccessibleAction(QWidget* window)
    {
        std::vector<QWidget*> buttons;
        for (QWidget* widget : Targets(window)) {
            if (qobject_cast<QAbstractButton*>(widget))
                buttons.push_back(widget);
        }
        if (buttons.empty())
            return;
        QWidget* button = buttons[static_cast<std::size_t>(Uniform(0, static_cast<int>(buttons.size()) - 1))];
        const QString action = Uniform(0, 1) ? QAccessibleActionInterface::pressAction() : QAccessibleActionInterface::toggleAction();
        Log("accessibility: " + action.toStdString() + " " + NameOf(button));
        hands_.Accessible(button, action);
    }

    void RandomKey(Kind kind)
    {
        struct Press {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        };
        static const Press presses[] = {
            {Qt::Key_Tab, Qt::NoModifier},       {Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_Tab, Qt::ShiftModifier},
            {Qt::Key_Return, Qt::NoModifier},    {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Space, Qt::NoModifier},
            {Qt::Key_Escape, Qt::NoModifier},    {Qt::Key_K, Qt::AltModifier},        {Qt::Key_K, Qt::NoModifier},
            {Qt::Key_X, Qt::AltModifier},        {Qt::Key_X, Qt::NoModifier},         {Qt::Key_Backspace, Qt::NoModifier},
            {Qt::Key_Delete, Qt::NoModifier},    {Qt::Key_Home, Qt::NoModifier},      {Qt::Key_End, Qt::ShiftModifier},
            {Qt::Key_Left, Qt::NoModifier},      {Qt::Key_Right, Qt::NoModifier},     {Qt::Key_Up, Qt::NoModifier},
            {Qt::Key_Down, Qt::NoModifier},      {Qt::Key_PageDown, Qt::NoModifier},  {Qt::Key_PageUp, Qt::NoModifier},
            {Qt::Key_A, Qt::ControlModifier},    {Qt::Key_Z, Qt::ControlModifier},    {Qt::Key_Y, Qt::ControlModifier},
            {Qt::Key_C, Qt::ControlModifier},    {Qt::Key_X, Qt::ControlModifier},    {Qt::Key_V, Qt::ControlModifier},
            {Qt::Key_Return, Qt::ShiftModifier}, {Qt::Key_Space, Qt::ShiftModifier},  {Qt::Key_F1, Qt::NoModifier},
        };
        Press press = presses[Uniform(0, static_cast<int>(std::size(presses)) - 1)];
        const int other = Uniform(0, 9);
        if (other < 2) // another letter or digit, with Alt or alone
            press = {static_cast<Qt::Key>(Uniform(0, 1) ? Qt::Key_A + Uniform(0, 25) : Qt::Key_0 + Uniform(0, 9)),
                     other == 0 ? Qt::AltModifier : Qt::NoModifier};
        if (other == 2 && kind != Kind::Main) // the system menu's Close by its key
            press = {Qt::Key_F4, Qt::AltModifier};
        Key(press.key, press.modifiers);
    }

    // Clicks one of the visible controls of the window, labels and pictures included, at a
    // random point inside it.
    void ClickAnything(QWidget* window, Qt::MouseButton button = Qt::LeftButton)
    {
        const std::string which = button == Qt::LeftButton ? "" : button == Qt::RightButton ? "right-" : "middle-";
        const std::vector<QWidget*> targets = Targets(window);
        if (targets.empty()) {
            const QPoint at(Uniform(0, std::max(0, window->width() - 1)), Uniform(0, std::max(0, window->height() - 1)));
            Log(which + "click at " + Point(at));
            return hands_.Click(window, at, Qt::NoModifier, button);
        }
        QWidget* widget = targets[static_cast<std::size_t>(Uniform(0, static_cast<int>(targets.size()) - 1))];
        const QPoint at = widget->mapTo(window, Inside(widget));
        Log(which + "click " + NameOf(widget) + " at " + Point(at));
        if (button == Qt::RightButton)
            return RightClick(window, at, QString());
        hands_.Click(window, at, Qt::NoModifier, button);
    }

    // A menu that opens on the right button either pops up and returns, or runs its own loop
    // until closed: the choice is made as soon as the menu is open, in either case.
    void RightClick(QWidget* window, QPoint at, const QString& wanted)
    {
        QTimer::singleShot(0, boxes_.get(), [this, wanted] { ChooseFromMenu(wanted); });
        hands_.Click(window, at, Qt::NoModifier, Qt::RightButton);
        ChooseFromMenu(wanted);
    }

    void ClickControl(const vcl::TControl* control)
    {
        QWidget* widget = control->Widget();
        QWidget* window = widget->window();
        const QPoint at = widget->mapTo(window, QPoint(Uniform(0, std::max(0, widget->width() - 1)),
                                                      Uniform(0, std::max(0, widget->height() - 1))));
        Log("click " + control->Name() + " at " + Point(at));
        hands_.Click(window, at);
    }

    void ClickHelp() { ClickControl(Form1->Button6); }

    // A click on the main window while a modal window takes input must change nothing; a key
    // meant for the main window goes to the modal window, which has the keyboard's focus.
    void Blocked()
    {
        QWidget* main = Form1->Widget();
        const int roll = Uniform(0, 3);
        if (roll >= 2) {
            static const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Space, Qt::Key_Tab, Qt::Key_A};
            const Qt::Key key = keys[Uniform(0, 3)];
            Log("key " + QKeySequence(key).toString().toStdString() + " meant for the main window");
            hands_.Key(main, key); // the step acts in the window that takes input
            return;
        }
        const std::string before = Fingerprint();
        acting_.push_back(Kind::None); // nothing may appear from here
        if (roll == 0) {
            Log("(blocked) click Help");
            hands_.Click(main, Form1->Button6->Widget()->mapTo(main, QPoint(5, 5)));
        } else {
            ClickAnythingBlocked(main);
        }
        acting_.pop_back();
        Expect(Fingerprint() == before, "input for the main window had an effect while a modal window was open");
    }

    void ClickAnythingBlocked(QWidget* main)
    {
        const vcl::TControl* controls[] = {Form1->Button1, Form1->RadioButton1, Form1->RadioButton2,
                                           Form1->Button5, Form1->Edit5,        Form1->Button4};
        const vcl::TControl* control = controls[Uniform(0, 5)];
        Log("(blocked) click " + control->Name());
        hands_.Click(main, control->Widget()->mapTo(main, control->Widget()->rect().center()));
    }

    void CloseDialog(Kind kind)
    {
        const int way = Uniform(0, 4);
        switch (kind) {
        case Kind::Flash:
            return way == 0 ? SystemClose() : Wait(1250);
        case Kind::Help:
            if (way == 0)
                return ClickControl(Form3->Button1);
            if (way == 1)
                return Key(Qt::Key_X, Qt::AltModifier);
            if (way == 2)
                return SystemClose();
            if (!Form3->Button1->Focused())
                return ClickControl(Form3->Button1);
            return Key(Uniform(0, 1) ? Qt::Key_X : Qt::Key_Return);
        case Kind::Score:
            if (way == 0)
                return ClickControl(Form4->Button1);
            if (way == 1)
                return Key(Qt::Key_K, Uniform(0, 1) ? Qt::AltModifier : Qt::NoModifier);
            if (way == 2)
                return SystemClose();
            return Key(Uniform(0, 1) ? Qt::Key_Space : Qt::Key_Return);
        case Kind::MessageBox: {
            static const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Space, Qt::Key_Escape};
            if (way == 0)
                return SystemClose();
            if (way == 1)
                return ClickAnything(h_.InputWindow());
            return Key(keys[Uniform(0, 2)]);
        }
        default:
            return Wait(1);
        }
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Log("press " + QKeySequence(static_cast<int>(modifiers) | key).toString().toStdString());
        closingFlash_ = key == Qt::Key_F4 && modifiers == Qt::AltModifier && KindOf(h_.InputWindow()) == Kind::Flash;
        hands_.Key(h_.InputWindow(), key, modifiers);
        // Alt+F4 that waits its turn (its window's loop was done already) goes to the window that
        // takes input by then, which may be the main window.
        if (key == Qt::Key_F4 && modifiers == Qt::AltModifier && vcl::InputGate::Instance()->Waiting() > 0 &&
            !closingMain_) {
            closingMain_ = true;
            mayCloseMain_ = true;
        }
    }

    // The title bar's Close of the window that takes input (never the main window).
    void SystemClose()
    {
        Log("system menu: Close");
        closingFlash_ = KindOf(h_.InputWindow()) == Kind::Flash; // until the flash has gone
        h_.InputWindow()->close();
    }

    void CloseMain()
    {
        Log("close the main window");
        closingMain_ = true;
        if (Uniform(0, 1))
            Form1->Widget()->close();
        else
            hands_.Key(Form1->Widget(), Qt::Key_F4, Qt::AltModifier);
        // A key waits its turn behind input that has not arrived yet (a spring-back is due).
        Expect(vcl::Application->Terminated || vcl::InputGate::Instance()->Waiting() > 0,
               "closing the main window did not end the program");
    }

    void Wait(int ms)
    {
        Log("wait " + std::to_string(ms) + " ms");
        waitMs_ = ms;
    }

    // ---- the model -----------------------------------------------------------------------------
    struct Model {
        std::array<std::string, 4> hints{"Click Me", "Click Me", "Click Me", "Click Me"};
        bool inGame = false;      // "Shuffling Words" has been shown, the game not yet reset
        bool shufflePending = false;
        int answered = 0;         // verdicts of the current (or last) game
        int correct = 0;          // answers among them that match the expected sentence
        long long draws = 0;      // shuffle draws seen
        bool freshHelp = false;   // the help dialog has just been shown
        bool scoreChecked = false;
    };

    // Makes the model follow a shuffle that ran since it last looked.
    bool FollowShuffle()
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

    // The invariants, checked at the start of every step, that is whenever the program waits
    // for input. The window that takes input then tells how far the running handlers are:
    // - the main window: no handler is running;
    // - the help dialog, or a message box: opened by a handler (Button6Click, a Click Me button
    //   during a game, a failed "Go") that has changed nothing it has not finished changing;
    // - the flash while the shuffle is still to come ("Shuffling Words", StartRecallPhase
    //   half-way): the game runs, but the recall controls are hidden and no row is revealed;
    // - a verdict flash (Button5Click half-way): the number has moved on, the prompt and the
    //   revealed rows not yet;
    // - the score dialog (the last Button5Click half-way): the prompt is hidden, all four rows
    //   are revealed, the reset is still to come.
    // Checks that only hold between handlers are made for the states where they hold, with
    // what these half-way states are known to show in their place.
    bool Check()
    {
        QWidget* input = h_.InputWindow();
        const Kind kind = KindOf(input);
        if (!Expect(kind != Kind::None && kind != Kind::Other, "no known window takes input: " + h_.InputWindowName()))
            return false;
        const bool playing = GameState.playing;

        // Texts: at most 80 characters, every surrogate paired.
        vcl::TEdit* const edits[] = {Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4, Form1->Edit5};
        for (vcl::TEdit* edit : edits) {
            const QString text = static_cast<QLineEdit*>(edit->Widget())->text();
            const int length = monkey::CodePoints(text);
            if (!Expect(length <= 80, edit->Name() + " holds " + std::to_string(length) + " characters") ||
                !Expect(monkey::WithoutLoneSurrogates(text) == text, edit->Name() + " holds half a surrogate pair"))
                return false;
        }

        // The radio buttons: one selected; "Go" throughout a game.
        if (!Expect(Form1->RadioButton1->Checked != Form1->RadioButton2->Checked, "not exactly one radio button is selected") ||
            !Expect(!playing || Form1->RadioButton2->Checked, "a game runs without \"Go\" selected"))
            return false;

        // Entry: one row open at most.
        int openRows = 0;
        for (int row = 1; row <= 4; ++row)
            openRows += RowEdit(row)->Visible ? 1 : 0;
        if (!playing && !Expect(openRows <= 1, std::to_string(openRows) + " rows are open during sentence entry"))
            return false;

        // The radio buttons show what is selected.
        for (const vcl::TRadioButton* radio : {Form1->RadioButton1, Form1->RadioButton2}) {
            if (!Expect(static_cast<const QRadioButton*>(radio->Widget())->isChecked() == radio->Checked,
                        radio->Name() + " shows " + (radio->Checked ? "no mark though selected" : "a mark though not selected")))
                return false;
        }

        // Texts change only by the player's input, as predicted input by input, by the shuffle,
        // by the reset and by the answer box's emptying after a verdict.
        boxes_->Settle();
        if (failed_ || !FollowShuffle())
            return false;
        if (!Expect(playing || BoxText(5).isEmpty(), "outside a game the answer box holds \"" + harness::Printable(BoxText(5)) + "\""))
            return false;
        const auto sentences = Sentences();
        const auto hints = Hints();

        // Hints: a closed row shows its sentence's hint; during a game they stay as shuffled.
        for (int row = 1; row <= 4; ++row) {
            const std::size_t i = static_cast<std::size_t>(row - 1);
            if (!RowEdit(row)->Visible && !Expect(hints[i] == rules::Hint(sentences[i]), "the hint of closed row " + std::to_string(row) +
                                                                                             " is not its sentence's: " + Describe()))
                return false;
        }
        if (playing && model_.inGame && !model_.shufflePending &&
            !Expect(hints == model_.hints, "a hint changed during the recall: " + Describe()))
            return false;
        model_.hints = hints;

        // The game: over once "Go" is no longer selected.
        if (model_.inGame && !playing) {
            if (model_.answered == 4 && model_.scoreChecked)
                ++scoredGames_;
            else
                ++abandonedGames_;
            model_.inGame = false;
        }
        if (!Expect(GameState.correctCount == model_.correct, "correctCount is " + std::to_string(GameState.correctCount) +
                                                                  ", the monkey counted " + std::to_string(model_.correct) +
                                                                  " correct answers"))
            return false;

        // The recall controls, the revealed rows and the prompt, by the dialog that is open (an
        // error box may stand over it). Until the shuffle, the counts of the game before stand.
        const Kind phase = shufflemessage->Widget()->isVisible() ? Kind::Flash : Form4->Widget()->isVisible() ? Kind::Score : kind;
        const int answered = model_.shufflePending ? 0 : model_.answered;
        bool panel = playing, prompt = playing;
        int revealed = playing ? answered : 0;
        if (model_.shufflePending) {
            panel = prompt = false; // the "Shuffling Words" flash, before the shuffle
        } else if (phase == Kind::Flash) {
            revealed = answered - 1; // the verdict comes before the reveal
        } else if (phase == Kind::Score) {
            prompt = false;
        }
        if (!Expect(Form1->Label4->Visible == panel && Form1->Image5->Visible == panel && Form1->Button5->Visible == panel &&
                        Form1->Edit5->Visible == panel && Form1->questionlabel->Visible == prompt,
                    "the recall controls do not match the phase (playing " + std::to_string(playing) + "): " + Describe()) ||
            !Expect(Form1->Label9->Visible == !playing, "the banner does not match the phase"))
            return false;
        if (playing) {
            if (!Expect(GameState.currentNumber == answered + 1, "currentNumber is " + std::to_string(GameState.currentNumber) +
                                                                     " after " + std::to_string(answered) + " answers"))
                return false;
            for (int row = 1; row <= 4; ++row) {
                if (!Expect(RowEdit(row)->Visible == (row <= revealed), "row " + std::to_string(row) + " is " +
                                                                            (RowEdit(row)->Visible ? "shown" : "hidden") +
                                                                            " after " + std::to_string(answered) + " answers"))
                    return false;
            }
            // During the verdict the prompt still asks for the number just answered.
            const int number = GameState.currentNumber - (phase == Kind::Flash && !model_.shufflePending ? 1 : 0);
            if (prompt && number >= 1 && number <= 4) {
                const Prompt& looks = Prompts[number - 1];
                if (!Expect(Form1->questionlabel->Caption() == looks.caption && Form1->questionlabel->Color == looks.color &&
                                Form1->questionlabel->Font->Color == looks.fontColor,
                            "the prompt reads \"" + Form1->questionlabel->Caption() + "\" for number " + std::to_string(number)))
                    return false;
            }
        }

        // After a verdict the answer box is empty and has the focus for the next number.
        if (freshAnswer_ && boxes_->Inputs() == eventsAtVerdict_ && kind == Kind::Main &&
            !Expect(Form1->Edit5->Text().empty() && Form1->Edit5->Focused(), "after the verdict the answer box holds \"" +
                                                                              harness::Printable(Form1->Edit5->Text()) + "\"" +
                                                                              (Form1->Edit5->Focused() ? std::string() : " without the focus, which is at " + FocusName())))
            return false;
        freshAnswer_ = false;

        // The dialogs.
        if (kind == Kind::Score) {
            const std::string expected = Scores[std::min(model_.correct, 4)];
            if (!Expect(model_.answered == 4, "the score is shown after " + std::to_string(model_.answered) + " answers") ||
                !Expect(Form4->Label1->Caption() == expected, "the score reads \"" + Form4->Label1->Caption() + "\", the monkey counted \"" +
                                                                  expected + "\""))
                return false;
            model_.scoreChecked = true;
        }
        if (!Expect(Form3->Memo1->Lines->Text() == instructions_, "the instructions changed"))
            return false;
        if (kind == Kind::Help && model_.freshHelp) {
            model_.freshHelp = false;
            auto* memo = static_cast<QPlainTextEdit*>(Form3->Memo1->Widget());
            if (!Expect(Form3->Memo1->SelStart == 0 && Form3->Memo1->SelLength == 0 && memo->verticalScrollBar()->value() == 0,
                        "the help does not start at its first line"))
                return false;
        }
        return true;
    }

    // A dialog opens only from input to the main window: during a step's action there, from
    // queued input, or from input the main window took in the last step but handles once the
    // spring-back has run.
    bool MayOpen() const
    {
        if (!acting_.empty())
            return acting_.back() == Kind::Main;
        return queued_ || actedInMain_;
    }

    void OnShown(QWidget* window)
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
    void OnFlashShown()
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

    void OnHidden(QWidget* window)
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
            due += " " + std::to_string(tick);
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
    void OnEntrySelected(bool on)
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

    void OnMessage(const std::string& caption, const std::string& text)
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

    // ---- reporting -----------------------------------------------------------------------------
    bool Expect(bool condition, const std::string& what)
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

    void Log(const std::string& what)
    {
        std::string line = "#" + std::to_string(stepCount_) + " " + std::to_string(h_.Now_ms()) + " ms [" +
                           (h_.InputWindow() ? NameOf(h_.InputWindow()) : std::string("-")) + "] " + what;
        if (verbose_)
            std::printf("%s\n", line.c_str());
        log_.push_back(std::move(line));
    }

    std::string Describe() const
    {
        std::string text;
        for (int row = 1; row <= 4; ++row)
            text += "\n    row " + std::to_string(row) + (RowEdit(row)->Visible ? " (open)" : "") + ": \"" +
                    harness::Printable(RowEdit(row)->Text()) + "\" [" + RowButton(row)->Caption() + "]";
        return text;
    }

    std::string Fingerprint() const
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

    static std::string FocusName()
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? NameOf(focus) + " in " + NameOf(focus->window()) + (QApplication::activePopupWidget() ? " (a popup is open)" : "")
                     : std::string("no widget");
    }

    static std::string Point(QPoint at) { return "(" + std::to_string(at.x()) + ", " + std::to_string(at.y()) + ")"; }

    static std::string NameOf(const QWidget* widget)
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

    static Kind KindOf(const QWidget* window)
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

    static vcl::TEdit* RowEdit(int row)
    {
        vcl::TEdit* const edits[] = {Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4};
        return edits[row - 1];
    }
    static vcl::TButton* RowButton(int row)
    {
        vcl::TButton* const buttons[] = {Form1->Button1, Form1->Button2, Form1->Button3, Form1->Button4};
        return buttons[row - 1];
    }
    // Edit1 to Edit4, and Edit5 (5), and their texts as the boxes hold them.
    static vcl::TEdit* Box(int box) { return box == 5 ? Form1->Edit5 : RowEdit(box); }
    static QString BoxText(int box) { return static_cast<const QLineEdit*>(Box(box)->Widget())->text(); }
    static std::array<std::string, 4> Sentences()
    {
        return {Form1->Edit1->Text(), Form1->Edit2->Text(), Form1->Edit3->Text(), Form1->Edit4->Text()};
    }
    static std::array<std::string, 4> Hints()
    {
        return {Form1->Button1->Caption(), Form1->Button2->Caption(), Form1->Button3->Caption(), Form1->Button4->Caption()};
    }

    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    const unsigned seed_;
    const int budget_;
    const bool verbose_ = Verbose();
    std::mt19937 random_;
    monkey::TextMaker text_;
    monkey::Hands hands_;
    CountingRandom shuffle_;
    WatchingHarness h_;
    std::unique_ptr<vcl::TApplication> app_;
    Model model_;
    std::string instructions_;
    std::vector<Kind> acting_;
    std::vector<std::string> log_;
    std::unique_ptr<monkey::Boxes> boxes_;
    std::map<std::string, int> predictedInputs_;
    std::optional<std::array<std::pair<QString, QString>, 4>> shuffleBefore_; // rows and hints
    std::vector<long long> flashDue_; // when the flash's running timer may tick
    bool closingFlash_ = false;       // the player is closing the flash
    bool atOnce_ = false;             // the next step comes without a reaction time
    bool queued_ = false;             // queued input is still to arrive
    bool actedInMain_ = false;        // the last step sent input to the main window
    int refusing_ = 0;                // steps left in which the system refuses timers
    int expectRow_ = 0;               // the row a queued click is to open
    std::string rowTextBefore_;       // and its text before
    bool freshAnswer_ = false;     // a verdict for one of the first three numbers has just closed
    unsigned long long eventsAtVerdict_ = 0;
    std::array<int, 7> stepsIn_{};
    long long flashShownAt_ = 0;
    long long flashHiddenAt_ = -1;
    bool closingMain_ = false;
    bool mayCloseMain_ = false; // an Alt+F4 that waited may yet close the main window
    int waitMs_ = 0;
    bool failed_ = false;
    int stepCount_ = 0;
    int scoredGames_ = 0;
    int abandonedGames_ = 0;
    int failedGo_ = 0;
    int restarts_ = 0;
};

class MonkeyTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(MonkeyTest, PlaysOnWithEveryCheckHolding)
{
    mnemox::RandomSource* const previous = ShuffleRandom;
    {
        Monkey monkey(GetParam(), StepsPerSeed());
        monkey.Run();
    }
    ShuffleRandom = previous;
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest, ::testing::ValuesIn(SeedsToRun()),
                         [](const ::testing::TestParamInfo<unsigned>& info) { return "seed" + std::to_string(info.param); });

} // namespace
