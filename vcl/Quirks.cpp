// The window system's quirks that the program's windows go round, in one place: which window
// system has which, and the waits for a desktop's answer.

#include "Platform.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QObject>
#include <QTimer>
#include <QVersionNumber>
#include <QWidget>
#include <QWindow>

namespace vcl {

namespace {

bool OnWayland() { return QGuiApplication::platformName() == QStringLiteral("wayland"); }

} // namespace

void PlatformServices::After(int ms, QObject* context, std::function<void()> action)
{
    QTimer::singleShot(ms, context, std::move(action));
}

bool PlatformServices::WindowConfigured(const QWidget* window) const
{
    // Exposed since its showing (Placement.h), or now.
    const QWindow* handle = window->windowHandle();
    return !handle || handle->isExposed() || window->property(ExposedProperty).toBool();
}

// On Wayland. On X11 the request is made whatever Qt believes: with no window manager, or one
// that leaves the focus where it was, the window that had the keyboard is gone and nothing else
// would give it back.
bool QtPlatform::ActivationAskedOnce() const { return OnWayland(); }

bool QtPlatform::KeyboardMayStayOnActivation() const { return OnWayland(); }

bool QtPlatform::FrameMayShrinkWindow() const { return OnWayland(); }

bool QtPlatform::DrawsShownWindowOnceActive() const
{
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

// Qt's Wayland client before 6.5 asks the compositor to activate the window that has the
// keyboard at every change of the focused control inside it (an activation token, then
// xdg_activation_v1.activate): one request per Tab, per box opened, per flash closed. The request
// is answered after a round trip, by when a dialog may have been mapped and taken the keyboard;
// the compositor then sees an activation asked for a window that no longer has it, and marks it
// urgent. Qt 6.5 dropped this (QTBUG-111377); the program asks for an activation itself where a
// window must come forward (Modal.cpp). Qt made the connection from the application's
// focusObjectChanged to the application itself when its Wayland platform started, which nothing
// else of Qt's or the program's connects so.
void QtPlatform::WindowSystemStarted()
{
    if (QLibraryInfo::version() >= QVersionNumber(6, 5) || !OnWayland())
        return;
    QObject::disconnect(qApp, &QGuiApplication::focusObjectChanged, qApp, nullptr);
}

// Qt 6.4's Wayland client can hang for ever while it takes its connection down: a read the main
// thread arms for the connection's event thread just before that thread is stopped is left
// behind by it, and the thread of the frame callbacks, reading at the same moment, then waits for
// that read to finish. (Seen under a busy mutter: the program still there 20 s after Alt+F4, in
// QWaylandDisplay's destructor.)
bool QtPlatform::EndsBeforeTeardown() const { return OnWayland(); }

} // namespace vcl
