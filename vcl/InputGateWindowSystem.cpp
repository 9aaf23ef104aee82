// The gate's door in front of Qt's own handling of the window system's events: every event of
// the window system passes here before Qt makes it the events of a window, also input meant for
// a window that a modal one blocks, which Qt would drop. This is the program's one use of Qt's
// private API (docs/qt-private-api.md); vcl/CMakeLists.txt builds it only where it compiles and
// links as it is used here.

#include "InputGateDoor.h"


#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface_p.h>

#include <memory>

namespace vcl {

namespace {

using SystemEvent = QWindowSystemInterfacePrivate::WindowSystemEvent;
using SI = QWindowSystemInterfacePrivate;

// What the window system counts as the player's input.
bool IsInput(const SystemEvent& event)
{
    if (!(event.type & SI::UserInputEvent))
        return false;
    // Asked of the focused control while a key is read, before the key itself is queued: an
    // answer, not input.
    if (event.type == SI::Key && static_cast<const SI::KeyEvent&>(event).keyType == QEvent::ShortcutOverride)
        return false;
    return true;
}

// A copy of an event to keep while it waits; none for a kind the program never gets.
std::unique_ptr<SystemEvent> Copy(const SystemEvent& event)
{
    switch (event.type) {
    case SI::Mouse:
        return std::make_unique<SI::MouseEvent>(static_cast<const SI::MouseEvent&>(event));
    case SI::Wheel:
        return std::make_unique<SI::WheelEvent>(static_cast<const SI::WheelEvent&>(event));
    case SI::Key:
        return std::make_unique<SI::KeyEvent>(static_cast<const SI::KeyEvent&>(event));
    case SI::Touch:
        return std::make_unique<SI::TouchEvent>(static_cast<const SI::TouchEvent&>(event));
    case SI::Enter:
        return std::make_unique<SI::EnterEvent>(static_cast<const SI::EnterEvent&>(event));
    case SI::Leave:
        return std::make_unique<SI::LeaveEvent>(static_cast<const SI::LeaveEvent&>(event));
    case SI::Close:
        return std::make_unique<SI::CloseEvent>(static_cast<const SI::CloseEvent&>(event));
#ifndef QT_NO_CONTEXTMENU
    case SI::ContextMenu:
        return std::make_unique<SI::ContextMenuEvent>(static_cast<const SI::ContextMenuEvent&>(event));
#endif
    default:
        return nullptr;
    }
}

// The window an event is meant for.
QWindow* TargetOf(const SystemEvent& event)
{
    switch (event.type) {
    case SI::Mouse:
    case SI::Wheel:
    case SI::Key:
    case SI::Touch:
        return static_cast<const SI::UserEvent&>(event).window;
    default:
        return nullptr;
    }
}

// A press, a turn of the wheel or a touch begins something; a release or a move does not.
bool Begins(const SystemEvent& event)
{
    switch (event.type) {
    case SI::Mouse: {
        const QEvent::Type type = static_cast<const SI::MouseEvent&>(event).buttonType;
        return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    }
    case SI::Wheel:
    case SI::Touch:
        return true;
    case SI::Key:
        return static_cast<const SI::KeyEvent&>(event).keyType == QEvent::KeyPress;
    default:
        return false;
    }
}

class WindowSystemDoor : public InputGate::Door, public QWindowSystemEventHandler {
public:
    explicit WindowSystemDoor(InputGate& gate) : Door(gate) { SI::installWindowSystemEventHandler(this); }
    ~WindowSystemDoor() override { SI::removeWindowSystemEventhandler(this); }

    bool sendEvent(SystemEvent* event) override
    {
        if (!IsInput(*event))
            return QWindowSystemEventHandler::sendEvent(event);
        const bool begins = Begins(*event);
        if (MayGoOnNow(begins)) {
            Pass(event, false);
            return true;
        }
        std::shared_ptr<SystemEvent> copy = Copy(*event);
        if (!copy) { // a kind of input without a copy goes on as it is
            Pass(event, false);
            return true;
        }
        Queue(begins, [this, copy] { Pass(copy.get(), true); });
        return true;
    }

private:
    // Hands the event on into the program. A key goes to the window that takes input when it is
    // meant for one that a modal window blocks, or, having waited, for one that has gone since:
    // the keyboard's focus is there. Input of the pointer that has waited goes to what is under
    // the pointer by then.
    void Pass(SystemEvent* event, bool waited)
    {
        QWidget* window = InputWindow();
        QWindow* handle = InputHandle();
        if (waited && (event->type == SI::Mouse || event->type == SI::Wheel))
            Reroute(static_cast<SI::PointerEvent&>(*event), handle);
        if (event->type == SI::Key) {
            auto* key = static_cast<SI::KeyEvent*>(event);
            if (!handle)
                return; // no window takes input
            if (key->window != handle && (!key->window || Blocked(*key->window) ||
                                          (waited && !key->window->isVisible()))) {
                key->window = handle;
                key->flags &= ~SystemEvent::NullWindow;
            }
        } else if (QWindow* target = TargetOf(*event); target && handle && target != handle && Begins(*event) &&
                                                       Blocked(*target)) {
            // Meant for a window that a modal one blocks (not a menu of the modal window's own):
            // the modal window comes forward.
            Activate(window);
        }
        QWindowSystemEventHandler::sendEvent(event);
    }

    static void Reroute(SI::PointerEvent& event, QWindow* inputHandle)
    {
        QPointF& local = event.type == SI::Mouse ? static_cast<SI::MouseEvent&>(event).localPos
                                                 : static_cast<SI::WheelEvent&>(event).localPos;
        const QPointF global = event.type == SI::Mouse ? static_cast<SI::MouseEvent&>(event).globalPos
                                                       : static_cast<SI::WheelEvent&>(event).globalPos;
        QWindow* under = WindowUnder(global, inputHandle);
        if (!under || under == event.window)
            return;
        event.window = under;
        event.flags &= ~SystemEvent::NullWindow;
        local = under->mapFromGlobal(global);
    }
};

} // namespace

bool InputGate::SeesBlockedWindowsInput() { return true; }

std::unique_ptr<InputGate::Door> InputGate::Door::Open(InputGate& gate)
{
    return std::make_unique<WindowSystemDoor>(gate);
}

} // namespace vcl
