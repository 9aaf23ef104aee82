#pragma once
// TEdit: a one-line edit box. Text is UTF-8 and comes out as it went in, a leading U+FEFF
// included; the box never holds half of a surrogate pair. MaxLength counts characters (code
// points) and never cuts one in half, whether the text is typed, pasted, dropped, committed by
// an input method or set by the program.

#include "Controls.h"

class QString;

namespace vcl {

class EditWidget;

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);

    std::string GetText() const override;
    void SetText(std::string text) override;
    VCL_PROPERTY(std::string, TEdit, Text);

    // 0 means no limit.
    int GetMaxLength() const { return maxLength_; }
    void SetMaxLength(int maxLength);
    // When true, the selection is not shown while the box does not have the focus.
    bool GetHideSelection() const { return hideSelection_; }
    void SetHideSelection(bool hide);
    VCL_PROPERTY(int, TEdit, MaxLength);
    VCL_PROPERTY(bool, TEdit, HideSelection);

    void Clear() { SetText(std::string()); }
    void SelectAll();
    std::string SelText() const;

    // An input method is composing text in the box.
    bool Composing() const;

    void TakeFocus(int reason) override;

protected:
    void ApplyColor() override;

private:
    friend class EditWidget;
    EditWidget* edit_;
    int maxLength_ = 0;
    bool hideSelection_ = true;
};

} // namespace vcl
