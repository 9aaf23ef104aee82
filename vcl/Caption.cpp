/*
 * Draws a caption bar with a Close cross, and a border, on a window that has no frame. The bar is
 * a child widget that watches its window through an event filter: a resize lays it out again, a
 * title or activation change repaints it, and a paint of the window fills the border first. The
 * window owns the bar and no other pointer to it is kept here, so the functions at the end find it
 * again by its object name.
 */
#include "Caption.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>
#include <QWindow>

namespace vcl {

namespace {

// The Close button's square, as far from the right end as the toolkit puts its own.
constexpr int ButtonSize = 18;
constexpr int ButtonRightMargin = 8;
constexpr int Spacing = 5;
constexpr int TitlePixels = 14;

const char* const barName = "vclOwnCaption";

// The title and the cross share this colour. With ClassicPalette as the application's palette it
// is black while the window is active and gray otherwise.
QColor Ink(const QWidget* window)
{
    const QPalette palette; // the application's, as the toolkit's frame has it
    return palette.color(window->isActiveWindow() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
}

class CaptionClose : public QAbstractButton {
public:
    explicit CaptionClose(QWidget* parent) : QAbstractButton(parent)
    {
        // The text is not painted, since paintEvent draws only the cross, but accessibility reads
        // it as the button's name.
        setText(QStringLiteral("Close"));
        setFocusPolicy(Qt::NoFocus);
        // Without a cursor of its own the button would show the one set on the window.
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(Ink(window()));
        pen.setWidth(2);
        p.setPen(pen);
        // For a height of 18 the cross is about 7.8 wide and runs from about 5.1 to 12.9. QRectF
        // gives the true centre, 9; QRect would round it to 8.
        const qreal cross = height() / 2.3;
        const QPointF centre = QRectF(rect()).center();
        const QRectF r(centre.x() - cross / 2, centre.y() - cross / 2, cross, cross);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.bottomLeft(), r.topRight());
    }
};

class CaptionBar : public QWidget {
public:
    explicit CaptionBar(QWidget* window) : QWidget(window), window_(window), close_(new CaptionClose(this))
    {
        setObjectName(QString::fromLatin1(barName));
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(window->windowTitle());
        // The window's Close, as the system menu's: the window decides whether it closes.
        QObject::connect(close_, &QAbstractButton::clicked, window, [window] { window->close(); });
        window->installEventFilter(this);
        Follow();
        show();
        raise();
    }
    // A dying window deletes the bar as its child while its own QObject part still exists, so
    // window_ can still be used here.
    ~CaptionBar() override { window_->removeEventFilter(this); }

    QAbstractButton* Close() const { return close_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::Resize:
            Follow();
            break;
        case QEvent::WindowTitleChange:
            setAccessibleName(window_->windowTitle());
            update();
            break;
        case QEvent::ActivationChange:
            update();
            close_->update();
            break;
        case QEvent::Paint:
            PaintBorder();
            break;
        default:
            break;
        }
        // The event always goes on to the window, so its own painting comes after the border and
        // lies over it.
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath rounded;
        // The shape is 4 pixels taller than the bar, which cuts off the lower rounded corners and
        // leaves only the upper ones round.
        rounded.addRoundedRect(QRectF(0, 0, width(), height() + 4), 3, 3);
        p.fillPath(rounded, QPalette().color(QPalette::Active, QPalette::Window));
        const QString title = window_->windowTitle();
        if (title.trimmed().isEmpty())
            return;
        QFont font = p.font();
        font.setPixelSize(TitlePixels);
        p.setFont(font);
        p.setPen(Ink(window_));
        // Centred over the whole bar, cut short of the Close button.
        const QRect room(OwnCaptionFrame.left() + Spacing, 0,
                         close_->x() - Spacing - OwnCaptionFrame.left() - Spacing, height());
        p.setClipRect(room);
        const QString shown = p.fontMetrics().elidedText(title, Qt::ElideRight, room.width());
        const int textWidth = p.fontMetrics().horizontalAdvance(shown);
        // In a window 300 wide the room runs from 8 to 268. A title 100 wide starts at 100; one
        // 240 wide would start at 30 and end at 270, so it starts at 8 instead.
        int x = (width() - textWidth) / 2;
        if (x + textWidth > room.right())
            x = room.left();
        p.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   shown);
    }

    // Dragged: the compositor moves the window.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            if (QWindow* handle = window_->windowHandle())
                handle->startSystemMove();
        }
        // An ignored press would be passed on to the window beneath.
        event->accept();
    }

private:
    void Follow()
    {
        // The bar is sized first, because Close is placed by the bar's new size: at a width of 300
        // and a height of 30 it lies at 274, 6.
        setGeometry(0, 0, window_->width(), OwnCaptionFrame.top());
        close_->setGeometry(width() - ButtonSize - ButtonRightMargin, (height() - ButtonSize) / 2, ButtonSize,
                            ButtonSize);
    }

    // The border round the client area, under the window's own painting.
    void PaintBorder()
    {
        // QRect's right() and bottom() are the last pixels inside, hence the + 1. In a window 300
        // wide the client area ends at 296 and the right strip covers 297 to 299. The top is left
        // to the bar.
        QPainter p(window_);
        const QColor ground = QPalette().color(QPalette::Active, QPalette::Window);
        const QRect all = window_->rect();
        const QRect client = all.marginsRemoved(OwnCaptionFrame);
        p.fillRect(QRect(0, client.top(), client.left(), client.height()), ground);
        p.fillRect(QRect(client.right() + 1, client.top(), all.right() - client.right(), client.height()), ground);
        p.fillRect(QRect(0, client.bottom() + 1, all.width(), all.bottom() - client.bottom()), ground);
    }

    QWidget* window_;
    CaptionClose* close_;
};

// Only direct children are searched, so the bar of another dialog lying deeper in the window is
// not taken for this one's.
CaptionBar* BarOf(const QWidget* window)
{
    QWidget* bar = window ? window->findChild<QWidget*>(QString::fromLatin1(barName), Qt::FindDirectChildrenOnly)
                          : nullptr;
    return static_cast<CaptionBar*>(bar); // only the bar has its name
}

} // namespace

void AddOwnCaption(QWidget* window)
{
    if (!BarOf(window))
        new CaptionBar(window);
}

void RemoveOwnCaption(QWidget* window) { delete BarOf(window); }

QAbstractButton* OwnCaptionClose(const QWidget* window)
{
    CaptionBar* bar = BarOf(window);
    return bar ? bar->Close() : nullptr;
}

} // namespace vcl
