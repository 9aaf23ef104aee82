#pragma once
// TLabel: an opaque, left-aligned, one-line caption in its own colour.

#include "Controls.h"

class QLabel;

namespace vcl {

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);

    // With AutoSize on, the label takes the size of its caption; left and top stay.
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    VCL_PROPERTY(bool, TLabel, AutoSize);

    void SetBounds(int left, int top, int width, int height) override;

protected:
    std::string GetText() const override;
    void SetText(std::string text) override;
    void ApplyFont() override;
    void UpdateSize() const override;
    void Prepare() override;

private:
    // With AutoSize on, the caption is measured when the label appears or its size is read,
    // in the font it has by then.
    void AdjustSize();
    void Measure();
    QLabel* label_;
    bool autoSize_ = true;
    bool measurePending_ = false;
};

} // namespace vcl
