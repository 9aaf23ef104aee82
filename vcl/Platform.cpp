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
#ifdef MNEMOX_WITH_WAYLAND
#include "WaylandRoom.h"
#endif

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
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

#ifdef MNEMOX_WITH_XCB
namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The window's _NET_FRAME_EXTENTS as left, right, top, bottom, when it has them.
bool FrameExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t extents, QMargins& frame)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    const bool found = reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16;
    if (found) {
        const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        frame = QMargins(static_cast<int>(value[0]), static_cast<int>(value[2]), static_cast<int>(value[1]),
                         static_cast<int>(value[3]));
    }
    std::free(reply);
    return found;
}

// Whether a window manager runs that may answer for the frame it will draw.
bool WindowManagerRuns(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool runs = reply && xcb_get_property_value_length(reply) == 4;
    std::free(reply);
    return runs;
}

} // namespace
#endif

// On X11 the window manager is asked which frame it will draw (_NET_REQUEST_FRAME_EXTENTS), so
// that a window is placed with it from its first showing.
QMargins QtPlatform::FrameToCome(QWidget* window)
{
    QMargins frame;
#ifdef MNEMOX_WITH_XCB
    xcb_connection_t* connection = XConnection();
    if (!window || !connection)
        return frame;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen || !WindowManagerRuns(connection, screen->root))
        return frame;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    xcb_delete_property(connection, id, extents); // an answer given before would be taken for this one
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
    // The answer comes as a property of the window, within a few milliseconds, if at all.
    for (int tries = 0; tries < 20 && !FrameExtents(connection, id, extents, frame); ++tries)
        usleep(5000);
#else
    (void)window;
#endif
    return frame;
}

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


// A Wayland compositor tells a window its room, not its screen: Qt's screen may be the output in
// other units than the windows' (mutter at a scale of 2 without its scaled framebuffer), and the
// whole output with the panels. The compositor is asked itself, once; without an answer, Qt's
// screen stands.
void QtPlatform::AskCompositor() const
{
    if (roomAsked_)
        return;
    roomAsked_ = true;
#ifdef MNEMOX_WITH_WAYLAND
    waylandRoom_ = AskWaylandRoom(serverSideFrames_);
#endif
}

QRect QtPlatform::Room() const
{
#ifdef MNEMOX_WITH_WAYLAND
    if (QGuiApplication::platformName() == QStringLiteral("wayland")) {
        AskCompositor();
        if (!waylandRoom_.isEmpty())
            return QRect(QPoint(0, 0), waylandRoom_);
    }
#endif
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 640, 480);
}

// Qt's Wayland client draws a window's frame itself where the compositor does not (its own
// decoration, unless it is turned off), with minimise and maximise whatever the window's flags.
// A dialog without Qt's frame asks the compositor nothing about frames; where the compositor
// would then never configure it (cage 0.2), and so never show it, dialogs keep Qt's frame once a
// dialog has been left unconfigured (ReframeIfNeverConfigured).
bool QtPlatform::OwnDialogCaptions() const
{
#ifdef MNEMOX_WITH_WAYLAND
    if (QGuiApplication::platformName() != QStringLiteral("wayland") ||
        qEnvironmentVariableIntValue("QT_WAYLAND_DISABLE_WINDOWDECORATION") != 0)
        return false;
    AskCompositor();
    return !serverSideFrames_ && plainDialogsShown_;
#else
    return false;
#endif
}

void QtPlatform::PlainDialogsUnshown() { plainDialogsShown_ = false; }

QRect QtPlatform::WorkArea() const
{
    if (QGuiApplication::platformName() == QStringLiteral("wayland"))
        return Room();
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
