#pragma once
// Modal showing. Every modal window of the program, forms and message boxes alike, goes through
// one runner: the window belongs to the window that takes input when it opens, which the desktop
// is told is its parent (it stays above it, and a click on the parent brings it forward with the
// keyboard); it is put in its place before it is shown, shown and activated before its first
// frame, run until it is done, hidden, and the activation goes back to its parent.

#include <QMargins>
#include <QRect>
#include <Qt>

#include <functional>

class QWidget;

namespace vcl {

// The frame of a dialog: a caption bar with the system menu and its Close, nothing to minimise
// or maximise it with.
inline constexpr Qt::WindowFlags DialogFrame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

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

// The window becomes the active one: to the front, with the keyboard, back from minimised, and
// a form's first tab stop focused when none of its controls has the focus.
void GiveActivation(QWidget* window);

// On X11 a window shown is drawn only once the window manager has activated it (or after a
// short while, if it does not), so that its first frame shows it active: its focused control
// marked, its caret. Call before the window is shown.
void DrawOnceActive(QWidget* window);

// The client rectangle fitted so that with its frame it lies inside the work area: moved in past
// the left and top edges, cut at the right and bottom ones (a fixed-size window is moved in
// there too).
QRect FitIn(const QRect& client, const QMargins& frame, const QRect& workArea, bool fixedSize);

} // namespace vcl
