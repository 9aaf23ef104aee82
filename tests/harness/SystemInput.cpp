/*
 * Feeds mouse, key and drop input to a Qt window through the window system interface. Mouse and
 * key calls only queue an event, so a test sees their effect after Deliver has flushed the queue,
 * while Drop acts at once and returns the answer. The queued events share one running clock and
 * the mouse events one set of held buttons, so the order of calls decides their time stamps and
 * button states.
 */
#include "SystemInput.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QStyleHints>
#include <QTest>
#include <QWindow>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

namespace harness::input {

namespace {

// The time stamps of the queued events, in milliseconds.
ulong stamp = 0;
// Kept from call to call: a press without its release leaves the button held in the mouse events
// that follow, as in a real drag.
Qt::MouseButtons buttonsDown;

ulong NextStamp(ulong step) { return stamp += step; }

// The held buttons change before the event is built, so a press reports its own button as down and
// a release no longer does. A null window returns first and leaves both the clock and the held
// buttons as they were.
void Mouse(QWindow* window, QPoint at, Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers modifiers, ulong step)
{
    if (!window)
        return;
    if (type == QEvent::MouseButtonPress)
        buttonsDown |= button;
    else
        buttonsDown &= ~button;
    const QPointF local(at);
    const QPointF global(window->mapToGlobal(at));
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, NextStamp(step), local, global, buttonsDown, button, type, modifiers);
}

// More than any double click's interval.
ulong Apart() { return static_cast<ulong>(QGuiApplication::styleHints() ? 1000 + QGuiApplication::styleHints()->mouseDoubleClickInterval() : 2000); }

} // namespace

void MousePress(QWindow* window, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // The long step comes before the press. With an interval of 400 ms the press is stamped 1400
    // ms after the event before it, so two clicks in a row stay single.
    Mouse(window, at, button, QEvent::MouseButtonPress, modifiers, Apart());
}

void MouseRelease(QWindow* window, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    Mouse(window, at, button, QEvent::MouseButtonRelease, modifiers, 1);
}

void Click(QWindow* window, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    MousePress(window, at, button, modifiers);
    MouseRelease(window, at, button, modifiers);
}

void DoubleClick(QWindow* window, QPoint at)
{
    Click(window, at);
    // Stamped 11 ms after the first press (1 for the release, 10 here), so Qt takes the two
    // presses as a double click.
    Mouse(window, at, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier, 10);
    Mouse(window, at, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier, 1);
}

void Key(QWindow* window, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, QString text, bool autoRepeat)
{
    if (!window)
        return;
    // Ctrl and Meta make a shortcut, which types nothing; Alt alone does not stop the text.
    if (text.isEmpty() && !(modifiers & (Qt::ControlModifier | Qt::MetaModifier))) {
        // Keys such as Return map to control characters outside this range and keep an empty text.
        // Shift raises letters only: Key_A gives "A", while Key_1 still gives "1".
        if (const char ascii = QTest::keyToAscii(key); ascii >= 0x20 && ascii < 0x7F) {
            text = QString(QChar::fromLatin1(ascii));
            if (modifiers & Qt::ShiftModifier)
                text = text.toUpper();
        }
    }
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, NextStamp(1), type, key, modifiers, text, autoRepeat);
}

void KeyClick(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers, QString text)
{
    Key(window, QEvent::KeyPress, key, modifiers, text);
    Key(window, QEvent::KeyRelease, key, modifiers, text);
}

bool Drop(QWindow* window, QPoint at, const QString& text)
{
    if (!window)
        return false;
    // Lives on the stack, which is enough because drag and drop are handled inside the calls
    // below.
    QMimeData data;
    data.setText(text);
    // A drop is sent only after the window has accepted the drag over the same place, as in a real
    // drag.
    const QPlatformDragQtResponse over =
        QWindowSystemInterface::handleDrag(window, &data, at, Qt::CopyAction, Qt::NoButton, Qt::NoModifier);
    if (!over.isAccepted()) {
        // The drag leaves the window again.
        QWindowSystemInterface::handleDrag(window, nullptr, at, Qt::CopyAction, Qt::NoButton, Qt::NoModifier);
        return false;
    }
    return QWindowSystemInterface::handleDrop(window, &data, at, Qt::CopyAction, Qt::NoButton, Qt::NoModifier)
        .isAccepted();
}

void Deliver() { QWindowSystemInterface::flushWindowSystemEvents(); }

} // namespace harness::input
