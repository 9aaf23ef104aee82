/*
 * Shows a picture by keeping its pixels in one object and painting them from a private widget that
 * only borrows a pointer to it. Loading new pixels calls OnChange, which the control uses to
 * schedule a repaint.
 */
#include "Image.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace vcl {

namespace {

class ImageWidget : public QWidget {
public:
    void SetPicture(const TPicture* picture) { picture_ = picture; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!picture_)
            return;
        QPainter painter(this);
        painter.drawPixmap(0, 0, picture_->Pixmap());
    }

private:
    const TPicture* picture_ = nullptr;
};

} // namespace

TPicture::TPicture() : pixmap_(std::make_unique<QPixmap>()) {}
TPicture::~TPicture() = default;

void TPicture::LoadFromXpm(const char* const* xpm)
{
    *pixmap_ = QPixmap(xpm);
    if (OnChange)
        OnChange();
}

int TPicture::Width() const { return pixmap_->width(); }
int TPicture::Height() const { return pixmap_->height(); }

// Both members hold one pointer: picture_ frees it, and Picture is declared first, so it is set
// before picture_ copies it.
TImage::TImage(TComponent* owner)
    : TControl(owner, new ImageWidget), Picture(new TPicture), picture_(Picture)
{
    static_cast<ImageWidget*>(Widget())->SetPicture(Picture);
    Picture->OnChange = [this] { Widget()->update(); };
}

TImage::~TImage() = default;

} // namespace vcl
