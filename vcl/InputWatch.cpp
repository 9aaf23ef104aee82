#include "InputWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace vcl {

namespace {

std::vector<InputWatch*>& Watching()
{
    static std::vector<InputWatch*> watching;
    return watching;
}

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
    Watching().push_back(this);
    QCoreApplication::instance()->installEventFilter(this);
}

void InputWatch::Stop()
{
    if (!watching_)
        return;
    watching_ = false;
    auto& watching = Watching();
    watching.erase(std::remove(watching.begin(), watching.end(), this), watching.end());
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
    if (toWindow)
        Notice();
    return false;
}

void InputWatch::Notice()
{
    Stop();
    beforeInput_();
}

void InputWatch::InputComes(QWidget* window)
{
    // A copy: the function run may start or stop watches.
    const std::vector<InputWatch*> watching = Watching();
    for (InputWatch* watch : watching) {
        const auto& now = Watching();
        if (watch->window_ == window && std::find(now.begin(), now.end(), watch) != now.end())
            watch->Notice();
    }
}

} // namespace vcl
