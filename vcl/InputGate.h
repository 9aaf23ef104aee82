#pragma once
// The one road of the player's input. Everything the player does comes through here in the
// order it came: the window system's pointer, keys and wheel (X11, Wayland or any other), an
// input method's text, and a screen reader's presses and edits. Input goes on at once unless
// something ahead of it must come first:
//  - a modal window is closing (its loop is done): what comes next waits for the loop it
//    returns to, until the modal showing has returned and its caller has finished;
//  - a timer that finishes what a handler began is counting down: input waits for its tick.
// Input that waits is handed on later along the same road, one event at a time, each when the
// one before has been handled (a modal window it opens takes the ones after it). A key goes to
// the window that takes input when its turn comes, as the keyboard's focus does: a key meant
// for a window that a modal one blocks, or that has closed since, goes there. A click that has
// waited goes to what is under the pointer then; one on a window that a modal one blocks brings
// the modal window forward.
//
// The window system's input meets the gate at one of two doors (InputGateDoor.h), chosen when
// the program is configured: in front of Qt's own handling of the window system's events
// (InputGateWindowSystem.cpp, on Qt's private API), or, where that API is not there as the gate
// uses it, as the events reach the program's windows (InputGateEventFilter.cpp, public API).
// At the second, input that Qt drops before any window sees it (a key or a click meant for a
// window that a modal one blocks) never reaches the gate: docs/qt-private-api.md tells what
// differs.

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QEvent;
class QWidget;

namespace vcl {

class InputGate : public QObject {
public:
    // What the gate asks of the windows above it.
    struct Windows {
        // The window that takes the player's input now (none: input is lost).
        std::function<QWidget*()> input;
        // Brings a window forward with the keyboard.
        std::function<void(QWidget*)> activate;
        // Whether a modal showing has its result and its loop has not returned yet.
        std::function<bool()> modalClosing;
    };
    explicit InputGate(Windows windows);
    ~InputGate() override;

    // The gate of the running application, if any.
    static InputGate* Instance();

    // A modal loop has begun or returned: what waits goes on in the loop that runs now (the new
    // loop's window takes the input that comes after what opened it; once a loop has returned,
    // what waits goes on when its caller has finished).
    void LoopChanged();

    // Input waits while `holder` holds it (a timer counting down), and goes on once it lets go.
    void Hold(const void* holder);
    void LetGo(const void* holder);

    // Input that reaches the program by another road than its events (a screen reader's press
    // or edit): runs now, or in its turn behind what waits.
    void Submit(std::function<void()> input);

    // How many inputs wait.
    int Waiting() const { return static_cast<int>(waiting_.size()); }

    // Whether input meant for a window that a modal one blocks reaches the gate, to go to the
    // modal window: it does at the door in front of Qt's window system handling; Qt drops it
    // before the windows' events, where the door on public API stands.
    static bool SeesBlockedWindowsInput();

    struct WaitingInput;
    class Door;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Queue(std::unique_ptr<WaitingInput> input);
    bool MustWait() const;
    bool ModalClosing() const;
    bool MayGoOn(bool begins) const;
    void Resume();
    void HandOn();

    Windows windows_;
    std::unique_ptr<Door> door_;
    std::vector<const void*> holders_;
    std::deque<std::unique_ptr<WaitingInput>> waiting_;
    bool resumePosted_ = false;
    int delivering_ = 0;
};

} // namespace vcl
