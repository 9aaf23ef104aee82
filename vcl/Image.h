#pragma once
// TImage: a picture drawn unscaled at the top-left corner of its box; the rest of the box is
// not painted.

#include "Controls.h"

#include <functional>
#include <memory>

class QPixmap;

namespace vcl {

class TPicture {
public:
    TPicture();
    ~TPicture();
    // Loads a picture held in the program as XPM text.
    void LoadFromXpm(const char* const* xpm);
    int Width() const;
    int Height() const;
    const QPixmap& Pixmap() const { return *pixmap_; }
    std::function<void()> OnChange;

private:
    std::unique_ptr<QPixmap> pixmap_;
};

class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    TPicture* const Picture;

protected:
    void ApplyColor() override {}

private:
    std::unique_ptr<TPicture> picture_;
};

} // namespace vcl
