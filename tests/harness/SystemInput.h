#pragma once
// The player's input as the window system brings it: each event is queued where the platform's
// own events enter Qt, and goes from there into the program by the road real input takes.
// Queued events wait until Deliver (or the event loop's next look at its events).

#include <QEvent>
#include <QPoint>
#include <QString>
#include <Qt>

class QWindow;

namespace harness {

namespace input {

void MousePress(QWindow* window, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void MouseRelease(QWindow* window, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A press and its release at one place, long enough after the last that it is no double click.
void Click(QWindow* window, QPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void DoubleClick(QWindow* window, QPoint at);
// A key; an empty text is the one the key types (letters, digits, punctuation), none with Ctrl.
void Key(QWindow* window, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
         QString text = QString(), bool autoRepeat = false);
void KeyClick(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QString text = QString());

// Text dragged in from another program and dropped at a place of the window, as the window
// system's drag and drop brings it (at once, not queued). Whether it was taken.
bool Drop(QWindow* window, QPoint at, const QString& text);

// Hands what is queued on into the program now.
void Deliver();

} // namespace input

} // namespace harness
