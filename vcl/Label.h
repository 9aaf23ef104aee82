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

protected:
    std::string GetText() const override;
    void SetText(std::string text) override;
    void ApplyFont() override;

private:
    void AdjustSize();
    QLabel* label_;
    bool autoSize_ = true;
};

} // namespace vcl
