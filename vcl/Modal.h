#pragma once
// Modal showing. Every modal window of the program, forms and message boxes alike, goes through
// one runner: the window belongs to the window that takes input when it opens, which the desktop
// is told is its parent (it stays above it, and a click on the parent brings it forward with the
// keyboard); it is put in its place before it is shown, shown and activated before its first
// frame, run until it is done, hidden, and the activation goes back to its parent.

#include <QEvent>
#include <QMargins>

#include <functional>
#include <vector>

class QWidget;

namespace vcl {

struct ModalShowing {
    QWidget* window = nullptr;
    // Puts the hidden window in its place. The frame the desktop draws round the window's parent
    // is the best guess of its own until it has one.
    std::function<void(const QMargins& frameGuess)> place;
    // Shows the window and runs its showing's activation, before its first frame.
    std::function<void()> show;
    // Whether the showing has ended.
    std::function<bool()> done;
    std::function<void()> hide;
};

// Runs one modal showing to its end; the window is hidden again and its parent takes input again
// however the showing ends.
void RunModal(const ModalShowing& showing);

// The windows shown modally, innermost last.
const std::vector<QWidget*>& ModalWindows();
// The window that takes the player's input: the innermost modal one, else the main form's.
QWidget* InputWindow();

// The window becomes the active one: to the front, with the keyboard, back from minimised; it is
// then sent an ActivationEvent (a form gives its first tab stop the focus when none of its
// controls has it).
void GiveActivation(QWidget* window);
extern const QEvent::Type ActivationEvent;

} // namespace vcl
