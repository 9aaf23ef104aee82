#pragma once
// What the components need from the system: timers, waiting for events, the
// screen size, a word when a window or message appears, and the window system's quirks that
// the windows go round. The program runs on QtPlatform; the test harness puts a simulated
// platform in its place.

#include <QMargins>
#include <QRect>

#include <functional>
#include <string>

class QObject;
class QWidget;

namespace vcl {

// The property that marks a window whose platform window has been exposed since its showing
// (set by ReframeIfNeverConfigured's watch, Placement.h).
inline constexpr const char* ExposedProperty = "vclExposedSinceShown";

class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // Starts a periodic timer; gives a handle above 0, or 0 when the system has no timer left.
    virtual int StartTimer(int intervalMs, std::function<void()> onTick) = 0;
    virtual void StopTimer(int handle) = 0;

    // Called by every event loop when it has nothing to do: dispatches what comes next,
    // sleeping until something does.
    virtual void WaitForEvents() = 0;

    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    // The part of the screen that windows may take: the screen less the desktop's panels.
    virtual QRect WorkArea() const { return QRect(0, 0, ScreenWidth(), ScreenHeight()); }
    // The screen as the desktop gives it to the program's windows, in the program's own units:
    // the screen itself on X11; on Wayland, where a window is told its room and no screen, the
    // room a window maximised is given (the output less the compositor's panels and title bar).
    virtual QRect Room() const { return QRect(0, 0, ScreenWidth(), ScreenHeight()); }
    // The frame the desktop draws round a window, as far as it is known yet.
    virtual QMargins FrameOf(const QWidget* window) const;
    // The frame the desktop says it will draw round a window about to be shown (none when it
    // does not say).
    virtual QMargins FrameToCome(QWidget* window) { return FrameOf(window); }
    // Whether the program draws its dialogs' caption bars itself: where the toolkit would draw
    // the frames (a Wayland compositor that draws none) with buttons a dialog has not, the
    // dialogs are shown without one and draw their own caption bar with its Close only.
    virtual bool OwnDialogCaptions() const { return false; }

    // Notifications of what the player sees.
    virtual void WindowShown(QWidget* /*window*/) {}
    virtual void WindowHidden(QWidget* /*window*/) {}
    // Returns once what has been painted in the window is on the display.
    virtual void WindowOnScreen(QWidget* /*window*/) {}
    virtual void MessageShown(const std::string& /*caption*/, const std::string& /*text*/) {}

    // The window system's quirks, each named for what the windows do about it (QtPlatform
    // tells them for the window system it runs on, Quirks.cpp; none by default).
    // Asking for a window's activation is a round trip whose answer may come when another window
    // has the keyboard, which the desktop then takes for a window wanting attention: a showing
    // asks for its activation once, itself, and a window that has the keyboard is not asked for.
    virtual bool ActivationAskedOnce() const { return false; }
    // The desktop may leave the keyboard where it is when a window asks for the activation (its
    // answer can be "urgent" only); a window shown anew is given the keyboard.
    virtual bool KeyboardMayStayOnActivation() const { return false; }
    // A window shown is drawn only once the window manager has activated it (or after a while),
    // so that its first frame shows it active.
    virtual bool DrawsShownWindowOnceActive() const { return false; }
    // The application has brought up the window system: what the toolkit does there that the
    // program does not want is undone.
    virtual void WindowSystemStarted() {}
    // The toolkit may make a window's frame only once the desktop has said it draws none, and
    // keep the window's outer size then, shrinking its contents (Qt's Wayland client): a window
    // of a fixed size is given its size back (KeepFixedSize).
    virtual bool FrameMayShrinkWindow() const { return false; }
    // Whether the process ends before the toolkit takes its window system connection down,
    // which can hang.
    virtual bool EndsBeforeTeardown() const { return false; }
    // Runs `action` once in `ms` milliseconds unless `context` is gone by then: the waits for
    // the desktop to answer.
    virtual void After(int ms, QObject* context, std::function<void()> action);
    // Whether the desktop has configured a window shown, so that it may be drawn: a Wayland
    // compositor must first, and some never do for a dialog without the toolkit's frame.
    virtual bool WindowConfigured(const QWidget* window) const;
    // A dialog drawing its own caption bar was left unconfigured: from now on dialogs keep the
    // toolkit's frame (OwnDialogCaptions is false).
    virtual void PlainDialogsUnshown() {}
};

// Real time, the real screen, and the system's own wait.
class QtPlatform : public PlatformServices {
public:
    QtPlatform();
    ~QtPlatform() override;
    int StartTimer(int intervalMs, std::function<void()> onTick) override;
    void StopTimer(int handle) override;
    void WaitForEvents() override;
    int ScreenWidth() const override;
    int ScreenHeight() const override;
    QRect WorkArea() const override;
    QRect Room() const override;
    QMargins FrameToCome(QWidget* window) override;
    bool OwnDialogCaptions() const override;
    void PlainDialogsUnshown() override;
    void WindowOnScreen(QWidget* window) override;
    void WindowHidden(QWidget* window) override;
    bool ActivationAskedOnce() const override;
    bool KeyboardMayStayOnActivation() const override;
    bool DrawsShownWindowOnceActive() const override;
    void WindowSystemStarted() override;
    bool EndsBeforeTeardown() const override;
    bool FrameMayShrinkWindow() const override;

private:
    class TimerHost;
    TimerHost* timers_;
    // The room the Wayland compositor told, asked once (empty: not asked or not told).
    mutable QSize waylandRoom_;
    mutable bool roomAsked_ = false;
    // Whether the compositor said it draws the windows' frames itself (asked with the room).
    mutable bool serverSideFrames_ = false;
    // Whether it shows a dialog without the toolkit's frame: until one was left unconfigured.
    bool plainDialogsShown_ = true;
    void AskCompositor() const;
};

// The platform in use; QtPlatform unless another has been installed.
PlatformServices& Platform();
// Installs another platform (nullptr goes back to QtPlatform); gives the previous one.
PlatformServices* SetPlatform(PlatformServices* platform);

} // namespace vcl
