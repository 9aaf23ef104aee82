#include "InputWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace vcl {

namespace {

bool IsInput(QEvent::Type type)
{
    switch (type) {
    // A release ends what its press began (the key or click that started the timer), and
    // starts nothing.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

} // namespace

InputWatch::InputWatch(QWidget* window, std::function<void()> beforeInput)
    : window_(window), beforeInput_(std::move(beforeInput))
{
}

InputWatch::~InputWatch() { Stop(); }

void InputWatch::Start()
{
    if (watching_ || !QCoreApplication::instance())
        return;
    watching_ = true;
    QCoreApplication::instance()->installEventFilter(this);
}

void InputWatch::Stop()
{
    if (!watching_)
        return;
    watching_ = false;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

// The window's mouse and key events come to its platform window first; an input method's
// text goes straight to the focused control.
bool InputWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (!IsInput(event->type()) || !window_)
        return false;
    bool toWindow = false;
    if (auto* handle = qobject_cast<QWindow*>(watched))
        toWindow = handle == window_->windowHandle();
    else if (event->type() == QEvent::InputMethod)
        toWindow = watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window_;
    if (toWindow) {
        Stop();
        beforeInput_();
    }
    return false;
}

} // namespace vcl
