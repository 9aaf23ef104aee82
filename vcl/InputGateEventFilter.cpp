// The gate's door on Qt's public API alone: the window system's input is seen as Qt sends it to a
// window of the program (a spontaneous event to the QWindow, before the window hands it to its
// widgets). Input that must wait is kept (a copy of its event, or for the pointer what its event
// says) and sent to its window in its turn. What Qt drops before it reaches a window, a key or a
// click meant for a window that a modal one blocks, never comes here: docs/qt-private-api.md
// tells what differs from the door in front of Qt's own handling (InputGateWindowSystem.cpp).

#include "InputGateDoor.h"


#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPointingDevice>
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

// What an event of the pointer says, kept while it waits. A copy of the event itself would not
// do: it shares its point with the pointing device's, which later input changes.
struct Pointer {
    QEvent::Type type = QEvent::None;
    QPointF position;
    QPointF globalPosition;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    Qt::MouseEventSource source = Qt::MouseEventNotSynthesized;
    QPointer<const QPointingDevice> device;
    quint64 timestamp = 0;
    QPoint pixelDelta;
    QPoint angleDelta;
    Qt::ScrollPhase phase = Qt::NoScrollPhase;
    bool inverted = false;
};

Pointer Kept(const QSinglePointEvent& event)
{
    Pointer kept;
    kept.type = event.type();
    kept.position = event.position();
    kept.globalPosition = event.globalPosition();
    kept.button = event.button();
    kept.buttons = event.buttons();
    kept.modifiers = event.modifiers();
    kept.device = event.pointingDevice();
    kept.timestamp = event.timestamp();
    if (IsMouse(event)) {
        kept.source = static_cast<const QMouseEvent&>(event).source();
    } else if (event.type() == QEvent::Wheel) {
        const auto& wheel = static_cast<const QWheelEvent&>(event);
        kept.source = wheel.source();
        kept.pixelDelta = wheel.pixelDelta();
        kept.angleDelta = wheel.angleDelta();
        kept.phase = wheel.phase();
        kept.inverted = wheel.inverted();
    }
    return kept;
}

// The event anew, at `local` in the window it goes to.
std::unique_ptr<QInputEvent> Remade(const Pointer& kept, const QPointF& local)
{
    const QPointingDevice* device = kept.device ? kept.device.data() : QPointingDevice::primaryPointingDevice();
    std::unique_ptr<QInputEvent> event;
    if (kept.type == QEvent::Wheel)
        event = std::make_unique<QWheelEvent>(local, kept.globalPosition, kept.pixelDelta, kept.angleDelta, kept.buttons,
                                              kept.modifiers, kept.phase, kept.inverted, kept.source, device);
    else if (kept.type == QEvent::Enter)
        event = std::make_unique<QEnterEvent>(local, local, kept.globalPosition, device);
    else
        event = std::make_unique<QMouseEvent>(kept.type, local, local, kept.globalPosition, kept.button, kept.buttons,
                                              kept.modifiers, kept.source, device);
    event->setTimestamp(kept.timestamp);
    return event;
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
        if (MayGoOnNow(begins))
            return Pass(window, *event, false);
        if (IsPointer(*event) || event->type() == QEvent::Enter) {
            Queue(begins, [this, window = QPointer<QWindow>(window),
                           kept = Kept(static_cast<const QSinglePointEvent&>(*event))] { PassPointer(window, kept); });
        } else {
            Queue(begins, [this, window = QPointer<QWindow>(window), copy = std::shared_ptr<QEvent>(event->clone())] {
                Pass(window, *copy, true);
            });
        }
        return true;
    }

private:
    // Hands the input on; whether it was dealt with here, rather than left to go on as Qt sends
    // it (input that has waited is always sent from here). A key goes to the window that takes
    // input when it is meant for one that a modal window blocks, or, having waited, for one that
    // has gone since: the keyboard's focus is there. A window that a modal one blocks gets no
    // other input, as Qt gives it none.
    bool Pass(QWindow* window, QEvent& event, bool waited)
    {
        QWindow* handle = InputHandle();
        QWindow* target = window;
        if (IsKey(event)) {
            if (!handle)
                return true; // no window takes input
            if (target != handle && (!target || Blocked(*target) || (waited && !target->isVisible())))
                target = handle;
        }
        const bool blocked = target && !IsKey(event) && Blocked(*target);
        if (blocked && handle && target != handle && Begins(event)) {
            // Meant for a window that a modal one blocks (not a menu of the modal window's own):
            // the modal window comes forward.
            Activate(InputWindow());
        }
        if (!waited && target == window)
            return false;
        if (!target || (blocked && !QApplication::activePopupWidget()))
            return true;
        QCoreApplication::sendEvent(target, &event);
        return true;
    }

    // Input of the pointer that has waited goes to what is under the pointer by then.
    void PassPointer(QWindow* window, const Pointer& kept)
    {
        QWindow* target = window;
        if (kept.type != QEvent::Enter) {
            if (QWindow* under = WindowUnder(kept.globalPosition, InputHandle()))
                target = under;
        }
        if (!target)
            return;
        const std::unique_ptr<QInputEvent> event =
            Remade(kept, target == window ? kept.position : target->mapFromGlobal(kept.globalPosition));
        Pass(target, *event, true);
    }
};

} // namespace

bool InputGate::SeesBlockedWindowsInput() { return false; }

std::unique_ptr<InputGate::Door> InputGate::Door::Open(InputGate& gate)
{
    return std::make_unique<EventFilterDoor>(gate);
}

} // namespace vcl
