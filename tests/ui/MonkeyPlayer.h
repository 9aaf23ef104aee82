#pragma once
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
//
// The player's run (its program, its steps, its report) is in MonkeyPlayer.cpp, what it does in
// MonkeyActions.cpp, how its model follows what the program shows in MonkeyModel.cpp, and what
// must hold after every step in MonkeyInvariants.cpp.

#include "Harness.h"
#include "Monkey.h"
#include "MonkeyBoxes.h"
#include "MonkeyRules.h"
#include "Unit1.h"

#include <QLineEdit>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

class QAction;

namespace monkey {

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

// The phases of the game the invariants are judged in (MonkeyInvariants.cpp).
enum class Phase { Entry, Shuffling, Recall, Verdict, Score };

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

class Player {
public:
    Player(unsigned seed, int steps);
    ~Player();
    void Run();

private:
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

    // ---- the run: the program, the steps, the report (MonkeyPlayer.cpp) -----------------------
    void StartProgram();
    void StopProgram();
    void Schedule();
    void Step();
    void Perform(Kind kind, const std::function<void()>& action);
    bool Expect(bool condition, const std::string& what);
    void Log(const std::string& what);
    std::string Describe() const;
    std::string Fingerprint() const;
    static std::string FocusName();
    static std::string NameOf(const QWidget* widget);
    static Kind KindOf(const QWidget* window);
    static vcl::TEdit* RowEdit(int row);
    static vcl::TButton* RowButton(int row);
    static std::array<std::string, 4> Sentences();
    static std::array<std::string, 4> Hints();
    static std::string Point(QPoint at) { return std::string("(") + std::to_string(at.x()) + ", " + std::to_string(at.y()) + ")"; }
    // Edit1 to Edit4, and Edit5 (5), and their texts as the boxes hold them.
    static vcl::TEdit* Box(int box) { return box == 5 ? Form1->Edit5 : RowEdit(box); }
    static QString BoxText(int box) { return static_cast<const QLineEdit*>(Box(box)->Widget())->text(); }
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // ---- what the monkey does (MonkeyActions.cpp) ---------------------------------------------
    void Act(Kind kind);
    void Progress();
    int RowToFill() const;
    void ReplaceText(const QString& text);
    void Chaos(Kind kind);
    std::vector<QWidget*> Targets(QWidget* window) const;
    QPoint Inside(const QWidget* widget);
    void ContextMenu(QWidget* widget, const QString& wanted);
    void ChooseFromMenu(const QString& wanted);
    static QString CommandOf(const QAction* action);
    void DropAnywhere(QWidget* window);
    void HoldKey();
    void Batch();
    bool AfterFailedGo() const;
    void CloseAndClickRow();
    void AccessibleAction(QWidget* window);
    void RandomKey(Kind kind);
    void ClickAnything(QWidget* window, Qt::MouseButton button = Qt::LeftButton);
    void RightClick(QWidget* window, QPoint at, const QString& wanted);
    void ClickControl(const vcl::TControl* control);
    void Blocked();
    void ClickAnythingBlocked(QWidget* main);
    void CloseDialog(Kind kind);
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void SystemClose();
    void CloseMain();
    void Wait(int ms);
    void ClickHelp() { ClickControl(Form1->Button6); }

    // ---- the model following the program (MonkeyModel.cpp) -----------------------------------
    bool FollowShuffle();
    bool MayOpen() const;
    void OnShown(QWidget* window);
    void OnFlashShown();
    void OnHidden(QWidget* window);
    void OnEntrySelected(bool on);
    void OnMessage(const std::string& caption, const std::string& text);

    // ---- what must hold after every step (MonkeyInvariants.cpp) -------------------------------
    bool Check();
    bool CheckQueuedRow();
    Phase PhaseNow() const;
    bool TextsFit(Phase, Kind);
    bool OneRadioSelected(Phase, Kind);
    bool OneRowOpen(Phase, Kind);
    bool RadiosShowTheirSelection(Phase, Kind);
    bool TextsAsPredicted(Phase, Kind);
    bool AnswerBoxEmpty(Phase, Kind);
    bool HintsHold(Phase, Kind);
    bool CorrectAnswersCounted(Phase, Kind);
    bool LooksOfThePhase(Phase phase, Kind);
    bool AnswerBoxFreshAfterAVerdict(Phase, Kind window);
    bool ScoreAsCounted(Phase, Kind);
    bool InstructionsUnchanged(Phase, Kind);
    bool HelpFromItsStart(Phase, Kind);

    const unsigned seed_;
    const int budget_;
    const bool verbose_;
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

} // namespace monkey
