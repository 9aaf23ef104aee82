#include "InputGate.h"

#include "InputGateDoor.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <utility>

namespace vcl {

namespace {

const QEvent::Type ResumeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

InputGate* gate = nullptr;

} // namespace

bool InputGate::Door::MayGoOnNow(bool begins) const { return gate_.waiting_.empty() && gate_.MayGoOn(begins); }

void InputGate::Door::Queue(bool begins, std::function<void()> deliver)
{
    auto waiting = std::make_unique<WaitingInput>();
    waiting->begins = begins;
    waiting->deliver = std::move(deliver);
    gate_.Queue(std::move(waiting));
}

QWidget* InputGate::Door::InputWindow() const { return gate_.windows_.input(); }

void InputGate::Door::Activate(QWidget* window) const { gate_.windows_.activate(window); }

QWindow* InputGate::Door::InputHandle() const
{
    QWidget* window = InputWindow();
    return window && window->isVisible() ? window->windowHandle() : nullptr;
}

bool InputGate::Door::Blocked(const QWindow& window)
{
    const QWindow* modal = QGuiApplication::modalWindow();
    return modal && &window != modal && (window.type() == Qt::Window || window.type() == Qt::Dialog);
}

QWindow* InputGate::Door::WindowUnder(const QPointF& global, QWindow* inputHandle)
{
    const QPoint at = global.toPoint();
    return inputHandle && inputHandle->geometry().contains(at) ? inputHandle : QGuiApplication::topLevelAt(at);
}

InputGate::InputGate(Windows windows) : windows_(std::move(windows))
{
    door_ = Door::Open(*this);
    gate = this;
    QCoreApplication::instance()->installEventFilter(this);
}

InputGate::~InputGate()
{
    door_.reset();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    if (gate == this)
        gate = nullptr;
}

InputGate* InputGate::Instance() { return gate; }

void InputGate::LoopChanged() { Resume(); }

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
    auto waiting = std::make_unique<WaitingInput>();
    waiting->deliver = std::move(input);
    Queue(std::move(waiting));
}

// Behind what waits already. It goes on as soon as nothing holds it, also when the input ahead
// of it has opened a modal window whose loop now runs.
void InputGate::Queue(std::unique_ptr<WaitingInput> input)
{
    waiting_.push_back(std::move(input));
    Resume();
}

bool InputGate::MustWait() const { return !holders_.empty() || ModalClosing(); }

bool InputGate::ModalClosing() const { return windows_.modalClosing && windows_.modalClosing(); }

// Waiting for a timer's tick is kept by what starts something (a press); the end of what has
// begun already (a release) may go on before the tick.
bool InputGate::MayGoOn(bool begins) const
{
    return !ModalClosing() && (holders_.empty() || !begins);
}

// An input method's text goes to the focused control, past the window system: it waits with
// the rest, and goes to the control that has the focus when its turn comes.
bool InputGate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::InputMethod || !watched->isWidgetType() || delivering_ > 0)
        return false;
    if (!MustWait() && waiting_.empty())
        return false;
    auto waiting = std::make_unique<WaitingInput>();
    waiting->deliver = [this, text = std::shared_ptr<QEvent>(event->clone())] {
        QObject* focus = QGuiApplication::focusObject();
        if (!focus || !focus->isWidgetType())
            return;
        ++delivering_;
        QCoreApplication::sendEvent(focus, text.get());
        --delivering_;
    };
    Queue(std::move(waiting));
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
    while (!waiting_.empty() && MayGoOn(waiting_.front()->begins)) {
        const std::unique_ptr<WaitingInput> input = std::move(waiting_.front());
        waiting_.pop_front();
        if (input->deliver)
            input->deliver();
    }
}

} // namespace vcl
