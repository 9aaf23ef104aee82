#pragma once
// TForm: a window. Left, Top, Width and Height are the outer place and size; the client area
// lies inside a classic frame of 4-pixel borders and a 20-pixel caption bar, at Left + 4,
// Top + 24, of Width - 8 by Height - 28, whatever frame the desktop draws around it.

#include "Controls.h"

class QKeyEvent;

namespace vcl {

class FormWindow;
class TButton;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    static constexpr int FrameWidth = 4;
    static constexpr int CaptionHeight = 20;

    int GetClientWidth() const { return width_ - 2 * FrameWidth; }
    void SetClientWidth(int width) { SetWidth(width + 2 * FrameWidth); }
    int GetClientHeight() const { return height_ - 2 * FrameWidth - CaptionHeight; }
    void SetClientHeight(int height) { SetHeight(height + 2 * FrameWidth + CaptionHeight); }
    VCL_PROPERTY(int, TForm, ClientWidth);
    VCL_PROPERTY(int, TForm, ClientHeight);

    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    VCL_PROPERTY(TBorderStyle, TForm, BorderStyle);

    TModalResult GetModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    VCL_PROPERTY(TModalResult, TForm, ModalResult);

    TNotifyEvent OnCreate;
    TNotifyEvent OnActivate;

    // Shows the form modally: the program's other windows take no input until it closes.
    // Runs the event loop until ModalResult is not 0 and gives it back.
    TModalResult ShowModal();
    // On a modal form, ModalResult := mrCancel; on the main form, ends the program's run;
    // on any other form, hides it (a hidden form stays as it is).
    void Close();
    bool Modal() const { return modal_; }

    // The window's title bar text.
    void SetVisible(bool visible) override;

    // Focus to the first tab stop in tab order.
    void SelectFirst();
    // Focus to the next (or previous) tab stop after the given control, round the tab order.
    bool SelectNext(TWinControl* current, bool forward);
    // The focused control of this form, or nullptr.
    TWinControl* ActiveControl() const;
    // Clicks the visible button whose access key is `key`, leaving the focus where it is;
    // false when there is none.
    bool ClickAccessKey(char key);
    // The visible default button, or nullptr.
    TButton* DefaultButton() const;
    // The form's keys, pressed in it: Tab and Shift+Tab over the tab stops, Enter for the
    // focused or the default button, the arrows of a focused radio button, access keys and
    // Alt+F4. True when the key was the form's; `usedKey` is set to a key that clicked a button
    // through its access key (its repeats and release are used up with it).
    bool FormKey(const QKeyEvent& key, int& usedKey);

    // Runs OnCreate; called once the form's constructor has laid out its components.
    void DoCreate();

    static TForm* FromWindow(const QWidget* window);

protected:
    std::string GetText() const override { return caption_; }
    void SetText(std::string text) override;
    void ApplyBounds() override;
    void Prepare() override;

private:
    friend class FormWindow;
    void Painted();
    void Activated();
    void WindowActivated();

    FormWindow* window_;
    std::string caption_;
    TBorderStyle borderStyle_ = bsSizeable;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    bool activatePending_ = false;
    bool activationPosted_ = false;
};

} // namespace vcl
