#include "Placement.h"

#include "Platform.h"

#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWindow>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace vcl {

QRect FitIn(const QRect& client, const QMargins& frame, const QRect& workArea, bool fixedSize)
{
    if (workArea.isEmpty())
        return client;
    // The caption bar and the system menu stay on the screen: a frame past the left or top edge
    // is moved in. Past the right or bottom edge, a window that can be resized is cut there, so
    // that its controls keep their places; a fixed-size one is moved in as far as it can be.
    const int right = workArea.x() + workArea.width() - frame.right();
    const int bottom = workArea.y() + workArea.height() - frame.bottom();
    int x = std::max(client.x(), workArea.x() + frame.left());
    int y = std::max(client.y(), workArea.y() + frame.top());
    int width = client.width();
    int height = client.height();
    if (fixedSize) {
        x = std::max(std::min(x, right - width), workArea.x() + frame.left());
        y = std::max(std::min(y, bottom - height), workArea.y() + frame.top());
    } else {
        width = std::max(1, std::min(width, right - x));
        height = std::max(1, std::min(height, bottom - y));
    }
    return QRect(x, y, width, height);
}

QMargins AnnouncedFrame(QWidget* window, const QMargins& guess)
{
    if (!Platform().FrameOf(window).isNull())
        return guess;
    const QMargins toCome = Platform().FrameToCome(window);
    return toCome.isNull() ? guess : toCome;
}

QRect CentredIn(const QRect& room, const QSize& client, const QMargins& frame)
{
    const int outerWidth = client.width() + frame.left() + frame.right();
    const int outerHeight = client.height() + frame.top() + frame.bottom();
    const QPoint origin(room.x() + (room.width() - outerWidth) / 2 + frame.left(),
                        room.y() + (room.height() - outerHeight) / 2 + frame.top());
    return QRect(origin, client);
}

namespace {

// Holds a window's drawing until it is active.
class UntilActive : public QObject {
public:
    explicit UntilActive(QWidget* window) : QObject(window), window_(window)
    {
        window->setUpdatesEnabled(false);
        window->installEventFilter(this);
        Platform().After(ActivationWait, this, [this] { Release(); });
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Hide)
            Release();
        return false;
    }

private:
    void Release()
    {
        if (released_)
            return;
        released_ = true;
        window_->removeEventFilter(this);
        window_->setUpdatesEnabled(true);
        deleteLater();
    }

    QWidget* window_;
    bool released_ = false;
};

} // namespace

void DrawOnceActive(QWidget* window)
{
    if (Platform().DrawsShownWindowOnceActive() && window->updatesEnabled())
        new UntilActive(window);
}

namespace {

// Marks the window (ExposedProperty) once its platform window has been exposed in this showing: a
// Wayland compositor has configured it. Qt may take the exposure back later (a compositor slow
// to answer frames), which does not make the window unconfigured.
class ExposureWatch : public QObject {
public:
    ExposureWatch(QWidget* window, QWindow* handle) : QObject(handle), window_(window)
    {
        handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed() && window_)
            window_->setProperty(ExposedProperty, true);
        return false;
    }

private:
    QPointer<QWidget> window_;
};

} // namespace

void ReframeIfNeverConfigured(QWidget* window, std::function<void()> reframe)
{
    if (!OwnCaptionClose(window))
        return;
    QWindow* handle = window->windowHandle();
    window->setProperty(ExposedProperty, handle && handle->isExposed());
    static const char* const watched = "vclExposureWatched";
    if (handle && !handle->property(watched).toBool()) {
        handle->setProperty(watched, true);
        new ExposureWatch(window, handle);
    }
    // This showing's own wait: a window shown again soon (a flash) is judged on its new showing.
    static const char* const showingProperty = "vclShowing";
    const int showing = window->property(showingProperty).toInt() + 1;
    window->setProperty(showingProperty, showing);
    // On the platform's clock: a one-shot of its periodic timers.
    const QPointer<QWidget> guard = window;
    auto timer = std::make_shared<int>(0);
    *timer = Platform().StartTimer(ConfigureWait, [guard, timer, showing, reframe = std::move(reframe)] {
        // What the tick needs, taken before stopping the timer lets the tick's own copy go.
        const QPointer<QWidget> dialog = guard;
        const std::function<void()> again = reframe;
        Platform().StopTimer(*timer);
        if (!dialog || dialog->property(showingProperty).toInt() != showing || !dialog->isVisible() ||
            !OwnCaptionClose(dialog) || Platform().WindowConfigured(dialog))
            return;
        Platform().PlainDialogsUnshown();
        again();
    });
}

namespace {

class FixedSizeKeeper : public QObject {
public:
    explicit FixedSizeKeeper(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // At once: the window's next frame has its size.
        if (watched == window_ && event->type() == QEvent::Resize && Shrunk())
            window_->windowHandle()->resize(window_->minimumSize());
        return false;
    }

private:
    QWidget* window_;
    bool Shrunk() const
    {
        const QSize fixed = window_->minimumSize();
        return window_->isVisible() && window_->windowHandle() && fixed == window_->maximumSize() &&
               !fixed.isEmpty() && window_->size() != fixed;
    }
};

} // namespace

void KeepFixedSize(QWidget* window)
{
    static const char* const kept = "vclFixedSizeKept";
    if (!Platform().FrameMayShrinkWindow() || window->property(kept).toBool())
        return;
    window->setProperty(kept, true);
    new FixedSizeKeeper(window);
}

void Reframe(QWidget* window, const std::function<void()>& makeFrame)
{
    const QWindow* handle = window->windowHandle();
    const QPointer<QWindow> parent = handle ? handle->transientParent() : nullptr;
    makeFrame();
    window->winId(); // the new platform window, hidden
    if (QWindow* made = window->windowHandle())
        made->setTransientParent(parent);
}

} // namespace vcl
