#pragma once
// TRadioButton: one of the radio buttons of a form, which form one group. Setting Checked to the
// value it has does nothing; setting it true unchecks the others of the group first and then
// runs OnClick; setting it false never runs a handler. A radio button is a tab stop while it is
// checked. The arrow keys move the focus and the check among the radio buttons of the group;
// Space checks the focused one.

#include "Controls.h"

namespace vcl {

class RadioWidget;

class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TComponent* owner);

    bool GetChecked() const { return checked_; }
    void SetChecked(bool checked);
    VCL_PROPERTY(bool, TRadioButton, Checked);

    TNotifyEvent OnClick;

    // The arrow keys: the focus goes to the next (or previous) visible radio button of the same
    // parent in tab order, round the group, and checks it.
    void SelectNeighbour(bool forward);
    // An arrow key while the button has the focus; false for any other key.
    bool ArrowKey(int key);

    // What a press by the player does: checks the button; a press on the checked one does nothing.
    void Press();

protected:
    std::string GetText() const override;
    void SetText(std::string text) override;

private:
    RadioWidget* radio_;
    bool checked_ = false;
};

} // namespace vcl
