#include "InputGate.h"

#include "Modal.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface_p.h>

#include <algorithm>
#include <utility>

namespace vcl {

namespace {

using SystemEvent = QWindowSystemInterfacePrivate::WindowSystemEvent;
using SI = QWindowSystemInterfacePrivate;

const QEvent::Type ResumeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

InputGate* gate = nullptr;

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

} // namespace

// One input that waits: a window system event, an input method's event, or input of another
// road.
struct InputGate::Held {
    std::unique_ptr<SystemEvent> system;
    std::unique_ptr<QInputMethodEvent> inputMethod;
    std::function<void()> other;
};

// Every event of the window system passes here on its way into the program.
class InputGate::SystemEvents : public QWindowSystemEventHandler {
public:
    explicit SystemEvents(InputGate* gate) : gate_(gate) { SI::installWindowSystemEventHandler(this); }
    ~SystemEvents() override { SI::removeWindowSystemEventhandler(this); }

    bool sendEvent(SystemEvent* event) override
    {
        if (!IsInput(*event))
            return QWindowSystemEventHandler::sendEvent(event);
        if (gate_->waiting_.empty() && gate_->MayPass(Begins(*event))) {
            Pass(event, false);
            return true;
        }
        auto held = std::make_unique<Held>();
        held->system = Copy(*event);
        if (!held->system) { // a kind of input without a copy goes on as it is
            Pass(event, false);
            return true;
        }
        gate_->Queue(std::move(held));
        return true;
    }

    // Hands the event on into the program. A key goes to the window that takes input when it is
    // meant for one that a modal window blocks, or, having waited, for one that has gone since:
    // the keyboard's focus is there. Input of the pointer that has waited goes to what is under
    // the pointer by then.
    void Pass(SystemEvent* event, bool waited)
    {
        QWidget* window = gate_->inputWindow_();
        QWindow* handle = window && window->isVisible() ? window->windowHandle() : nullptr;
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
            GiveActivation(window);
        }
        QWindowSystemEventHandler::sendEvent(event);
    }

private:
    // A window of the program that a modal window blocks (not a menu of the modal window's own).
    static bool Blocked(const QWindow& window)
    {
        const QWindow* modal = QGuiApplication::modalWindow();
        return modal && &window != modal && (window.type() == Qt::Window || window.type() == Qt::Dialog);
    }

    // The window under the pointer: the one that takes input, which stands above the windows it
    // blocks, else the topmost there.
    static void Reroute(SI::PointerEvent& event, QWindow* inputWindow)
    {
        QPointF& local = event.type == SI::Mouse ? static_cast<SI::MouseEvent&>(event).localPos
                                                 : static_cast<SI::WheelEvent&>(event).localPos;
        const QPointF global = event.type == SI::Mouse ? static_cast<SI::MouseEvent&>(event).globalPos
                                                       : static_cast<SI::WheelEvent&>(event).globalPos;
        QWindow* under = inputWindow && inputWindow->geometry().contains(global.toPoint())
                             ? inputWindow
                             : QGuiApplication::topLevelAt(global.toPoint());
        if (!under || under == event.window)
            return;
        event.window = under;
        event.flags &= ~SystemEvent::NullWindow;
        local = under->mapFromGlobal(global);
    }

    InputGate* gate_;
};

InputGate::InputGate(std::function<QWidget*()> inputWindow)
    : inputWindow_(std::move(inputWindow)), systemEvents_(std::make_unique<SystemEvents>(this))
{
    gate = this;
    QCoreApplication::instance()->installEventFilter(this);
}

InputGate::~InputGate()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    if (gate == this)
        gate = nullptr;
}

InputGate* InputGate::Instance() { return gate; }

// What waits goes on in the new loop: its window takes the input that comes after what opened it.
void InputGate::EnterLoop(std::function<bool()> done)
{
    loops_.push_back(std::move(done));
    Resume();
}

void InputGate::LeaveLoop()
{
    if (!loops_.empty())
        loops_.pop_back();
    Resume();
}

void InputGate::Hold(const void* holder)
{
    if (std::find(holders_.begin(), holders_.end(), holder) == holders_.end())
        holders_.push_back(holder);
}

void InputGate::LetGo(const void* holder)
{
    const auto it = std::find(holders_.begin(), holders_.end(), holder);
    if (it == holders_.end())
        return;
    holders_.erase(it);
    Resume();
}

void InputGate::Submit(std::function<void()> input)
{
    if (!MustWait() && waiting_.empty()) {
        input();
        return;
    }
    auto held = std::make_unique<Held>();
    held->other = std::move(input);
    Queue(std::move(held));
}

// Behind what waits already. It goes on as soon as nothing holds it, also when the input ahead
// of it has opened a modal window whose loop now runs.
void InputGate::Queue(std::unique_ptr<Held> input)
{
    waiting_.push_back(std::move(input));
    Resume();
}

bool InputGate::MustWait() const { return !holders_.empty() || ModalClosing(); }

bool InputGate::ModalClosing() const { return !loops_.empty() && loops_.back()(); }

// Waiting for a timer's tick is kept by what starts something (a press); the end of what has
// begun already (a release) may go on before the tick.
bool InputGate::MayPass(bool startsSomething) const
{
    return !ModalClosing() && (holders_.empty() || !startsSomething);
}

bool InputGate::StartsSomething(const Held& input)
{
    return !input.system || Begins(*input.system);
}

// An input method's text goes to the focused control, past the window system: it waits with
// the rest, and goes to the control that has the focus when its turn comes.
bool InputGate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::InputMethod || !watched->isWidgetType() || delivering_ > 0)
        return false;
    if (!MustWait() && waiting_.empty())
        return false;
    auto held = std::make_unique<Held>();
    held->inputMethod.reset(static_cast<QInputMethodEvent*>(event->clone()));
    Queue(std::move(held));
    return true;
}

bool InputGate::event(QEvent* event)
{
    if (event->type() != ResumeEvent)
        return QObject::event(event);
    resumePosted_ = false;
    HandOn();
    return true;
}

// What waits goes on from the event loop, so that a modal showing that has returned and its
// caller are done first.
void InputGate::Resume()
{
    if (waiting_.empty() || resumePosted_)
        return;
    resumePosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(ResumeEvent));
}

// One at a time, each once the one before has been handled: one that opens a modal window
// hands the ones after it to that window's loop.
void InputGate::HandOn()
{
    while (!waiting_.empty() && MayPass(StartsSomething(*waiting_.front()))) {
        std::unique_ptr<Held> input = std::move(waiting_.front());
        waiting_.pop_front();
        Deliver(*input);
    }
}

void InputGate::Deliver(Held& input)
{
    if (input.system) {
        systemEvents_->Pass(input.system.get(), true);
    } else if (input.inputMethod) {
        QObject* focus = QGuiApplication::focusObject();
        if (!focus || !focus->isWidgetType())
            return;
        ++delivering_;
        QCoreApplication::sendEvent(focus, input.inputMethod.get());
        --delivering_;
    } else if (input.other) {
        input.other();
    }
}

} // namespace vcl
