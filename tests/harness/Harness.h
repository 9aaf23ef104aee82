#pragma once
// The test harness: real forms on Qt's offscreen platform, a simulated clock behind every
// timer, a simulated screen, and a scripted player whose steps run whenever the program waits
// for input, inside whatever modal loop is running. A waiting loop runs the next step if its
// window takes input; else the clock goes on to the next timer; else the test fails at once,
// naming the open window, so that a test never hangs.

#include "Platform.h"
#include "vcl.h"

#include <QMargins>
#include <Qt>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QString;
class QWidget;

namespace harness {

// What the player would have seen, with the simulated time.
struct LogEntry {
    long long timeMs;
    std::string event;  // "show", "hide" or "message"
    std::string window;  // a form's Name, or "message box"
    std::string caption; // the window's caption
    std::string text;    // a message box's text
};

class Harness : public vcl::PlatformServices {
public:
    Harness();
    ~Harness() override;

    // ---- the scripted player; each call adds a step --------------------------------------
    // The window the next step is meant for (default: the main form, or the control's form).
    Harness& In(const vcl::TForm* form);
    Harness& InMessageBox();
    // The next step runs at once, even when its window does not take input.
    Harness& Now();

    Harness& Click(const vcl::TControl* control);
    // The texts are UTF-8, or UTF-16 for what UTF-8 cannot carry (an unpaired surrogate).
    // Key presses carrying the text, one character at a time.
    Harness& Type(const std::string& utf8);
    Harness& Type(const std::u16string& utf16);
    // An input method's commit of the text, as one event.
    Harness& Commit(const std::string& utf8);
    Harness& Commit(const std::u16string& utf16);
    // An input method composing the text without committing it.
    Harness& Compose(const std::string& utf8);
    Harness& Paste(const std::string& utf8);
    Harness& Paste(const std::u16string& utf16);
    // Text dragged from another program and dropped on the control, at its centre.
    Harness& Drop(const vcl::TControl* control, const std::u16string& utf16);
    Harness& Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A key held down: its press, then `repeats` auto-repeats and its release, each a step of
    // its own that goes to whichever window takes input by then, as a held key does.
    Harness& Hold(Qt::Key key, Qt::KeyboardModifiers modifiers, int repeats);
    // The system menu's Close (title bar button) of the step's window.
    Harness& CloseWindow();
    // Lets the simulated clock run on for the given time before the next step.
    Harness& Wait(long long ms);
    // Runs the function as a step: a check or an action of the test's own.
    Harness& Do(const std::string& description, std::function<void()> action);

    // Runs the script to its end, then every timer that is still due.
    void Play();
    bool Failed() const { return failed_; }

    // ---- the simulated world ------------------------------------------------------------------
    long long Now_ms() const { return now_; }
    // The screen's size, and its work area with it; the forms shown are fitted into it again.
    void SetScreenSize(int width, int height);
    // The room the desktop gives a window, where it is less than the screen (a Wayland
    // compositor's maximised size); the work area with it. An empty size: the screen.
    void SetRoom(int width, int height);
    // The frame a desktop draws round every window (none by default, as on a bare X server).
    void SetDesktopFrame(const QMargins& frame) { frame_ = frame; }
    // Whether dialogs draw their own caption bar (a Wayland desktop where the toolkit would frame
    // them with minimise and maximise); for dialogs made after.
    void SetOwnDialogCaptions(bool own) { ownCaptions_ = own; }
    // A desktop that never configures a dialog drawing its own caption bar (so never shows it).
    void SetOwnCaptionDialogsUnconfigured(bool unconfigured) { ownCaptionsUnconfigured_ = unconfigured; }
    // The simulated time a window's painted frame takes to reach the screen.
    void SetFrameDelay(long long ms) { frameDelay_ = ms; }
    void RefuseTimers(bool refuse) { refuseTimers_ = refuse; }
    int PendingTimers() const { return static_cast<int>(timers_.size()); }
    const std::vector<LogEntry>& Log() const { return log_; }
    // The log entries of one window.
    std::vector<LogEntry> LogOf(const std::string& window) const;
    // The message and error boxes shown, and their texts alone.
    std::vector<LogEntry> Messages() const;
    std::vector<std::string> MessageTexts() const;
    // When each showing of a window began and ended (-1: still shown).
    std::vector<std::pair<long long, long long>> Showings(const std::string& window) const;
    // The window that takes input now, and its name.
    QWidget* InputWindow() const;
    std::string InputWindowName() const;
    // A picture of the window's client area, written as a PNG file.
    static bool SavePicture(QWidget* window, const std::string& path);

    // ---- vcl::PlatformServices ----------------------------------------------------------------
    int StartTimer(int intervalMs, std::function<void()> onTick) override;
    void StopTimer(int handle) override;
    void WaitForEvents() override;
    int ScreenWidth() const override { return screenWidth_; }
    int ScreenHeight() const override { return screenHeight_; }
    QRect Room() const override { return room_.isEmpty() ? PlatformServices::Room() : room_; }
    QRect WorkArea() const override { return room_.isEmpty() ? PlatformServices::WorkArea() : room_; }
    QMargins FrameOf(const QWidget* /*window*/) const override { return frame_; }
    bool OwnDialogCaptions() const override { return ownCaptions_; }
    bool WindowConfigured(const QWidget* window) const override;
    void After(int ms, QObject* context, std::function<void()> action) override;
    void PlainDialogsUnshown() override { ownCaptions_ = false; }
    void WindowShown(QWidget* window) override;
    void WindowHidden(QWidget* window) override;
    void WindowOnScreen(QWidget* /*window*/) override { now_ += frameDelay_; }
    void MessageShown(const std::string& caption, const std::string& text) override;

private:
    struct Step {
        std::string description;
        std::function<bool()> ready;
        std::function<void()> action;
        std::string waitsFor;
    };
    struct Timer {
        long long due;
        int interval;
        std::function<void()> tick;
    };

    Harness& Add(std::string description, std::function<void()> action);
    Harness& TypeText(const QString& text);
    Harness& CommitText(const QString& text);
    Harness& PasteText(const QString& text);
    bool ProcessPending();
    bool Busy();
    bool Advance();
    bool RunNextTimer();
    void Fail(const std::string& message);
    static std::string NameOf(const QWidget* window);

    std::deque<Step> steps_;
    const vcl::TForm* nextForm_ = nullptr;
    bool nextMessageBox_ = false;
    bool nextNow_ = false;
    std::map<int, Timer> timers_;
    int nextTimerId_ = 0;
    long long now_ = 0;
    long long holdUntil_ = 0;
    int busy_ = 0;
    bool refuseTimers_ = false;
    bool ownCaptions_ = false;
    bool ownCaptionsUnconfigured_ = false;
    int screenWidth_ = 640;
    int screenHeight_ = 480;
    QMargins frame_;
    QRect room_;
    long long frameDelay_ = 0;
    bool failed_ = false;
    std::vector<LogEntry> log_;
    std::unique_ptr<QObject> eventCounter_;
    unsigned long long events_ = 0;
    vcl::PlatformServices* previous_ = nullptr;
};

// Escapes a UTF-8 text for failure messages.
std::string Printable(const std::string& text);
// Escapes a UTF-16 text for failure messages: \uXXXX for everything outside printable ASCII.
std::string Printable(const QString& text);

} // namespace harness
