#include "Platform.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>

#ifdef MNEMOX_WITH_XCB
#include <xcb/xcb.h>
#endif

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_map>

namespace vcl {

// Timers of the system's own clock (timerfd), to the microsecond: a countdown ends as soon
// after its interval as the system wakes the program, never before; the event loop learns of
// it through the timer's file descriptor, with no polling.
class QtPlatform::TimerHost {
public:
    int Start(int intervalMs, std::function<void()> onTick)
    {
        const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd < 0)
            return 0; // the system has no timer left
        itimerspec countdown{};
        countdown.it_value.tv_sec = intervalMs / 1000;
        countdown.it_value.tv_nsec = static_cast<long>(intervalMs % 1000) * 1000000L;
        countdown.it_interval = countdown.it_value;
        if (timerfd_settime(fd, 0, &countdown, nullptr) != 0) {
            close(fd);
            return 0;
        }
        const int handle = ++lastHandle_;
        auto timer = std::make_unique<Timer>(fd, std::move(onTick));
        QObject::connect(timer->notifier, &QSocketNotifier::activated, [this, handle] { Expired(handle); });
        timers_[handle] = std::move(timer);
        return handle;
    }
    void Stop(int handle) { timers_.erase(handle); }

private:
    struct Timer {
        Timer(int fd, std::function<void()> tick)
            : fd(fd), notifier(new QSocketNotifier(fd, QSocketNotifier::Read)), tick(std::move(tick))
        {
        }
        ~Timer()
        {
            // A timer may be stopped by its own tick, while its notifier is still delivering.
            notifier->setEnabled(false);
            notifier->deleteLater();
            close(fd);
        }
        int fd;
        QSocketNotifier* notifier;
        std::function<void()> tick;
    };

    void Expired(int handle)
    {
        auto it = timers_.find(handle);
        if (it == timers_.end())
            return;
        std::uint64_t expirations = 0;
        if (read(it->second->fd, &expirations, sizeof expirations) != static_cast<ssize_t>(sizeof expirations))
            return;
        auto tick = it->second->tick; // the tick may stop its own timer
        tick();
    }

    std::unordered_map<int, std::unique_ptr<Timer>> timers_;
    int lastHandle_ = 0;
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

namespace {

#ifdef MNEMOX_WITH_XCB
// The connection to the X server, when the program runs on one.
xcb_connection_t* XConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
#endif

} // namespace

// A round trip to the X server: once it answers, it has carried out every request sent before,
// the window's paint among them.
void QtPlatform::WindowOnScreen(QWidget* /*window*/)
{
#ifdef MNEMOX_WITH_XCB
    if (xcb_connection_t* connection = XConnection())
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
#endif
}

// A hidden window leaves the screen now, not at the event loop's next turn.
void QtPlatform::WindowHidden(QWidget* /*window*/)
{
#ifdef MNEMOX_WITH_XCB
    if (xcb_connection_t* connection = XConnection())
        xcb_flush(connection);
#endif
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

QMargins PlatformServices::FrameOf(const QWidget* window) const
{
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    return handle ? handle->frameMargins() : QMargins();
}

QRect QtPlatform::WorkArea() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : PlatformServices::WorkArea();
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
