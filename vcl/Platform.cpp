#include "Platform.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QTimerEvent>

#include <unordered_map>

namespace vcl {

class QtPlatform::TimerHost : public QObject {
public:
    int Start(int intervalMs, std::function<void()> onTick)
    {
        const int id = startTimer(intervalMs, Qt::PreciseTimer);
        if (id != 0)
            ticks_[id] = std::move(onTick);
        return id;
    }
    void Stop(int id)
    {
        if (ticks_.erase(id) != 0)
            killTimer(id);
    }

protected:
    void timerEvent(QTimerEvent* event) override
    {
        auto it = ticks_.find(event->timerId());
        if (it != ticks_.end()) {
            auto tick = it->second; // the tick may stop its own timer
            tick();
        }
    }

private:
    std::unordered_map<int, std::function<void()>> ticks_;
};

QtPlatform::QtPlatform() : timers_(new TimerHost) {}
QtPlatform::~QtPlatform() { delete timers_; }

int QtPlatform::StartTimer(int intervalMs, std::function<void()> onTick)
{
    return timers_->Start(intervalMs, std::move(onTick));
}

void QtPlatform::StopTimer(int handle) { timers_->Stop(handle); }

void QtPlatform::WaitForEvents()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int QtPlatform::ScreenWidth() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 640;
}

int QtPlatform::ScreenHeight() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 480;
}

namespace {
PlatformServices* installed = nullptr;
}

PlatformServices& Platform()
{
    if (installed)
        return *installed;
    static QtPlatform* real = new QtPlatform; // lives as long as the process
    return *real;
}

PlatformServices* SetPlatform(PlatformServices* platform)
{
    PlatformServices* previous = installed;
    installed = platform;
    return previous;
}

} // namespace vcl
