#pragma once
// What the components need from the system: timers, waiting for events, the
// screen size, and a word when a window or message appears. The program runs
// on QtPlatform; the test harness puts a simulated platform in its place.

#include <QMargins>
#include <QRect>

#include <functional>
#include <string>

class QWidget;

namespace vcl {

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
    void WindowOnScreen(QWidget* window) override;
    void WindowHidden(QWidget* window) override;

private:
    class TimerHost;
    TimerHost* timers_;
    // The room the Wayland compositor told, asked once (empty: not asked or not told).
    mutable QSize waylandRoom_;
    mutable bool roomAsked_ = false;
    // Whether the compositor said it draws the windows' frames itself (asked with the room).
    mutable bool serverSideFrames_ = false;
    void AskCompositor() const;
};

// The platform in use; QtPlatform unless another has been installed.
PlatformServices& Platform();
// Installs another platform (nullptr goes back to QtPlatform); gives the previous one.
PlatformServices* SetPlatform(PlatformServices* platform);

} // namespace vcl
