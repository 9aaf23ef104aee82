#pragma once
// TButton: a push button with an access key (the letter after '&' in its caption).

#include "Controls.h"

class QPushButton;

namespace vcl {

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);

    // Enter on an edit box or radio button of the form clicks the default button.
    bool GetDefault() const { return default_; }
    void SetDefault(bool isDefault);
    TModalResult GetModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    VCL_PROPERTY(bool, TButton, Default);
    VCL_PROPERTY(TModalResult, TButton, ModalResult);

    TNotifyEvent OnClick;

    // What a press does: copies ModalResult to the form, then runs OnClick.
    void Click();
    // The access key in upper case, or 0.
    char AccessKey() const;

protected:
    std::string GetText() const override;
    void SetText(std::string text) override;
    void ApplyColor() override;

private:
    QPushButton* button_;
    bool default_ = false;
    TModalResult modalResult_ = mrNone;
};

// The access key of a caption: the character after a single '&', in upper case, or 0.
char AccessKeyOf(const std::string& caption);

} // namespace vcl
