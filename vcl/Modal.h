#pragma once
// Modal showing. Every modal window of the program, forms and message boxes alike, is shown by a
// ModalShowing, which owns the whole of it: the window belongs to the window that takes input
// when it opens, which the desktop is told is its parent (it stays above it, and a click on the
// parent brings it forward with the keyboard), and Qt is told it blocks the program's other
// windows; it is put in its place before it is shown, shown and activated before its first
// frame, its loop runs until the showing has its result, and then all is undone in reverse
// order: hidden, unblocked, and the activation goes back to its parent.

#include <QEvent>
#include <QMargins>

#include <functional>
#include <vector>

class QWidget;

namespace vcl {

class ModalShowing {
public:
    explicit ModalShowing(QWidget* window) : window_(window) {}
    ModalShowing(const ModalShowing&) = delete;
    ModalShowing& operator=(const ModalShowing&) = delete;

    // Puts the hidden window in its place. The frame the desktop draws round the window's parent
    // is the best guess of its own until it has one.
    std::function<void(const QMargins& frameGuess)> place;
    // Shows the window and runs its showing's activation, before its first frame.
    std::function<void()> show;
    std::function<void()> hide;

    // Runs the showing to its end: until it has its result or the program is ending. The window
    // is hidden again and its parent takes input again however it ends.
    void Run();
    // The showing has its result (true), or has it no more: its loop returns once it has one.
    void SetEnded(bool ended) { ended_ = ended; }
    bool Ended() const { return ended_; }
    QWidget* Window() const { return window_; }

    // Whether the innermost showing whose loop runs has its result: it is closing, and the input
    // that comes now waits for the loop it returns to.
    static bool Closing();

private:
    QWidget* window_;
    bool ended_ = false;
    bool looping_ = false;
};

// The windows shown modally, innermost last.
std::vector<QWidget*> ModalWindows();
// The window that takes the player's input: the innermost modal one, else the main form's.
QWidget* InputWindow();

// The window becomes the active one: to the front, with the keyboard, back from minimised; it is
// then sent an ActivationEvent (a form gives its first tab stop the focus when none of its
// controls has it).
void GiveActivation(QWidget* window);
extern const QEvent::Type ActivationEvent;

} // namespace vcl
