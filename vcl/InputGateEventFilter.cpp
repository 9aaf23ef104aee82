// The gate's door on Qt's public API alone: the window system's input is seen as Qt sends it to a
// window of the program (a spontaneous event to the QWindow, before the window hands it to its
// widgets). Input that must wait is kept as a copy of its event and sent to its window in its
// turn. What Qt drops before it reaches a window, a key or a click meant for a window that a
// modal one blocks, never comes here: docs/qt-private-api.md tells what differs from the door in
// front of Qt's own handling (InputGateWindowSystem.cpp).

#include "InputGateDoor.h"

#include "Modal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace vcl {

namespace {

bool IsKey(const QEvent& event) { return event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease; }

bool IsMouse(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
        return true;
    default:
        return false;
    }
}

bool IsPointer(const QEvent& event) { return IsMouse(event) || event.type() == QEvent::Wheel; }

// The window system's input as a window gets it: keys, the pointer and its wheel, the pointer
// coming and going, a request to close, the keyboard's context menu key. (A touch goes on at
// once: Qt makes mouse input of a touch that no control takes only as it hands the touch to the
// window itself.)
bool IsInput(const QEvent& event)
{
    if (IsKey(event) || IsPointer(event))
        return true;
    switch (event.type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::Close:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// A press, a turn of the wheel or a key's press begins something; a release or a move does not.
bool Begins(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        return true;
    default:
        return false;
    }
}

// Input of the pointer as it comes to another window, at the same place of the screen.
std::unique_ptr<QEvent> AimedAt(const QEvent& event, const QWindow& window)
{
    if (IsMouse(event)) {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        const QPointF local = window.mapFromGlobal(mouse.globalPosition());
        auto aimed = std::make_unique<QMouseEvent>(mouse.type(), local, local, mouse.globalPosition(), mouse.button(),
                                                   mouse.buttons(), mouse.modifiers(), mouse.source(),
                                                   mouse.pointingDevice());
        aimed->setTimestamp(mouse.timestamp());
        return aimed;
    }
    const auto& wheel = static_cast<const QWheelEvent&>(event);
    const QPointF local = window.mapFromGlobal(wheel.globalPosition());
    auto aimed = std::make_unique<QWheelEvent>(local, wheel.globalPosition(), wheel.pixelDelta(), wheel.angleDelta(),
                                               wheel.buttons(), wheel.modifiers(), wheel.phase(), wheel.inverted(),
                                               wheel.source(), wheel.pointingDevice());
    aimed->setTimestamp(wheel.timestamp());
    return aimed;
}

class EventFilterDoor : public QObject, public InputGate::Door {
public:
    explicit EventFilterDoor(InputGate& gate) : Door(gate) { QCoreApplication::instance()->installEventFilter(this); }
    ~EventFilterDoor() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }

protected:
    // The window system's input, as Qt sends it to a window; what the program sends itself (input
    // that has waited among it) is not spontaneous and goes by.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!event->spontaneous() || !watched->isWindowType() || !IsInput(*event))
            return false;
        auto* window = static_cast<QWindow*>(watched);
        const bool begins = Begins(*event);
        if (MayPassNow(begins))
            return Pass(window, *event, false);
        Queue(begins, [this, window = QPointer<QWindow>(window), copy = std::shared_ptr<QEvent>(event->clone())] {
            Pass(window, *copy, true);
        });
        return true;
    }

private:
    // Hands the input on; whether it was dealt with here, rather than left to go on as Qt sends
    // it (input that has waited is always sent from here). A key goes to the window that takes
    // input when it is meant for one that a modal window blocks, or, having waited, for one that
    // has gone since: the keyboard's focus is there. Input of the pointer that has waited goes to
    // what is under the pointer by then; a window that a modal one blocks gets none of it, as Qt
    // gives it none.
    bool Pass(QWindow* window, QEvent& event, bool waited)
    {
        QWindow* handle = InputHandle();
        QWindow* target = window;
        std::unique_ptr<QEvent> aimed;
        if (IsKey(event)) {
            if (!handle)
                return true; // no window takes input
            if (target != handle && (!target || Blocked(*target) || (waited && !target->isVisible())))
                target = handle;
        } else if (waited && IsPointer(event)) {
            QWindow* under = WindowUnder(static_cast<const QSinglePointEvent&>(event).globalPosition(), handle);
            if (under && under != target) {
                target = under;
                aimed = AimedAt(event, *under);
            }
        }
        const bool blocked = target && !IsKey(event) && Blocked(*target);
        if (blocked && handle && target != handle && Begins(event)) {
            // Meant for a window that a modal one blocks (not a menu of the modal window's own):
            // the modal window comes forward.
            GiveActivation(InputWindow());
        }
        if (!waited && target == window)
            return false;
        if (!target || (blocked && !QApplication::activePopupWidget()))
            return true;
        QCoreApplication::sendEvent(target, aimed ? aimed.get() : &event);
        return true;
    }
};

} // namespace

bool InputGate::SeesBlockedWindowsInput() { return false; }

std::unique_ptr<InputGate::Door> InputGate::Door::Open(InputGate& gate)
{
    return std::make_unique<EventFilterDoor>(gate);
}

} // namespace vcl
