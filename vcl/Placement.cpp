#include "Placement.h"

#include "Platform.h"

#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWindow>
#include <QObject>
#include <QWidget>

#include <algorithm>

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

// One showing of a dialog drawing its own caption bar, until the compositor has had
// ConfigureWait to configure it. The window is marked (ExposedProperty) once its platform window
// has been exposed: Qt may take the exposure back later (a compositor slow to answer frames),
// which does not make the window unconfigured. A new showing of the window takes its place.
class ConfigureWatch : public QObject {
public:
    ConfigureWatch(QWidget* window, QWindow* handle, std::function<void()> reframe)
        : QObject(window), window_(window), reframe_(std::move(reframe))
    {
        setObjectName(Name);
        window->setProperty(ExposedProperty, handle->isExposed());
        handle->installEventFilter(this);
        Platform().After(ConfigureWait, this, [this] { Judge(); });
    }

    static constexpr const char* Name = "vclConfigureWatch";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            window_->setProperty(ExposedProperty, true);
        return false;
    }

private:
    void Judge()
    {
        const std::function<void()> reframe = reframe_;
        QWidget* const window = window_;
        deleteLater();
        if (!window->isVisible() || !OwnCaptionClose(window) || Platform().WindowConfigured(window))
            return;
        Platform().PlainDialogsUnshown();
        reframe();
    }

    QWidget* window_;
    std::function<void()> reframe_;
};

} // namespace

void ReframeIfNeverConfigured(QWidget* window, std::function<void()> reframe)
{
    QWindow* handle = window->windowHandle();
    if (!OwnCaptionClose(window) || !handle)
        return;
    delete window->findChild<QObject*>(ConfigureWatch::Name, Qt::FindDirectChildrenOnly);
    new ConfigureWatch(window, handle, std::move(reframe));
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
