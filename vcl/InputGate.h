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
    // `inputWindow` gives the window that takes the player's input now (none: input is lost).
    explicit InputGate(std::function<QWidget*()> inputWindow);
    ~InputGate() override;

    // The gate of the running application, if any.
    static InputGate* Instance();

    // A modal loop begins; `done` tells when it has ended. Input that comes once it is done
    // waits.
    void EnterLoop(std::function<bool()> done);
    // The modal loop has returned; what waits goes on once its caller has finished.
    void LeaveLoop();

    // Input waits while `holder` holds it (a timer counting down), and goes on once it lets go.
    void Hold(const void* holder);
    void LetGo(const void* holder);

    // Input that reaches the program by another road than its events (a screen reader's press
    // or edit): runs now, or in its turn behind what waits.
    void Submit(std::function<void()> input);

    // How many inputs wait.
    int Waiting() const { return static_cast<int>(waiting_.size()); }

    struct Held;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    class SystemEvents;

    void Queue(std::unique_ptr<Held> input);
    bool MustWait() const;
    bool ModalClosing() const;
    bool MayPass(bool startsSomething) const;
    static bool StartsSomething(const Held& input);
    void Deliver(Held& input);
    void Resume();
    void HandOn();

    std::function<QWidget*()> inputWindow_;
    std::unique_ptr<SystemEvents> systemEvents_;
    std::vector<std::function<bool()>> loops_;
    std::vector<const void*> holders_;
    std::deque<std::unique_ptr<Held>> waiting_;
    bool resumePosted_ = false;
    int delivering_ = 0;
};

} // namespace vcl
