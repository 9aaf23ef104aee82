#include "InputQueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

namespace vcl {

namespace {

const QEvent::Type ReplayEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

} // namespace

InputQueue::InputQueue(std::function<bool(QObject*)> takesInput) : takesInput_(std::move(takesInput))
{
    QCoreApplication::instance()->installEventFilter(this);
}

InputQueue::~InputQueue()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void InputQueue::EnterLoop(std::function<bool()> done) { loops_.push_back(std::move(done)); }

void InputQueue::LeaveLoop()
{
    if (!loops_.empty())
        loops_.pop_back();
    if (!held_.empty() && !replayPosted_) {
        replayPosted_ = true;
        QCoreApplication::postEvent(this, new QEvent(ReplayEvent));
    }
}

// Mouse and key events come to a platform window first; an input method's text goes straight
// to the focused control.
bool InputQueue::eventFilter(QObject* watched, QEvent* event)
{
    if (!IsInput(event->type()))
        return false;
    if (!watched->isWindowType() && !(event->type() == QEvent::InputMethod && watched->isWidgetType()))
        return false;
    // Input waits once the modal loop is done, and after that behind what waits already.
    const bool loopDone = !loops_.empty() && loops_.back()();
    if (!loopDone && !replayPosted_)
        return false;
    held_.emplace_back(watched, std::unique_ptr<QEvent>(event->clone()));
    return true;
}

bool InputQueue::event(QEvent* event)
{
    if (event->type() != ReplayEvent)
        return QObject::event(event);
    Replay();
    return true;
}

// A window that does not take input now (another modal window has opened meanwhile) loses
// what was meant for it, as it would had it come then.
void InputQueue::Replay()
{
    replayPosted_ = false;
    auto held = std::move(held_);
    held_.clear();
    while (!held.empty()) {
        auto [receiver, event] = std::move(held.front());
        held.pop_front();
        if (receiver && takesInput_(receiver))
            QCoreApplication::sendEvent(receiver, event.get());
    }
}

} // namespace vcl
