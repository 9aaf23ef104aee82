#pragma once
// TForm: a window. Left, Top, Width and Height are the outer place and size; the client area
// lies inside a classic frame of 4-pixel borders and a 20-pixel caption bar, at Left + 4,
// Top + 24, of Width - 8 by Height - 28, whatever frame the desktop draws around it. Where that
// would put the desktop's frame outside the screen's work area, the window is moved inside it,
// and made smaller where it cannot fit; Left, Top, Width and Height keep the values given.

#include "Controls.h"

#include <QMargins>
#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QKeyEvent;
class QObject;

namespace vcl {

class FormWindow;
class ModalShowing;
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
    // A result other than mrNone ends the form's modal showing.
    void SetModalResult(TModalResult result);
    VCL_PROPERTY(TModalResult, TForm, ModalResult);

    TNotifyEvent OnCreate;
    TNotifyEvent OnActivate;
    // The client area the window has been given has changed its size: at its showing, when
    // the desktop's frame has become known, when the work area has changed.
    TNotifyEvent OnResize;
    // The size of the client area as fitted into the work area (the designed one until then).
    int FittedClientWidth() const { return fittedClient_.isEmpty() ? GetClientWidth() : fittedClient_.width(); }
    int FittedClientHeight() const { return fittedClient_.isEmpty() ? GetClientHeight() : fittedClient_.height(); }

    // Shows the form modally: the program's other windows take no input until it closes.
    // Runs the event loop until ModalResult is not 0 and gives it back.
    TModalResult ShowModal();
    // On a modal form, ModalResult := mrCancel; on the main form, ends the program's run;
    // on any other form, hides it (a hidden form stays as it is).
    void Close();
    bool Modal() const { return showing_ != nullptr; }

    // Shown: placed with the frame the desktop will draw, activated before its first frame.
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
    // Alt+F4. True when the key was the form's.
    bool FormKey(const QKeyEvent& key);
    // Whether the key is the auto-repeat or the release of a key that has clicked a button
    // through its access key: used up with the click, in whichever window it comes (the click
    // may have closed the window it was pressed in).
    static bool UsedUp(const QKeyEvent& key);

    // Runs OnCreate; called once the form's constructor has laid out its components.
    void DoCreate();

    // The activation: the form has become the active window. A showing's activation comes before
    // the window's first frame and runs OnActivate; every activation then gives the focus to the
    // first tab stop when no control has it.
    void Activate(bool showing);

    // From a showing until its first frame is on the screen: what is to run then, by key (one
    // function a key; a later one takes the place of the earlier).
    bool AwaitsFirstFrame() const { return awaitingFrame_; }
    void AtFirstFrame(const void* key, std::function<void()> action);
    void ForgetFirstFrame(const void* key);

    // The screen's work area has changed: every shown form is fitted into it again. The
    // application calls it when the screen tells so; a platform of its own, when it changes it.
    static void WorkAreaChanged();

    static TForm* FromWindow(const QWidget* window);

    // Where the client area begins in the form's window: at its top left corner, or below the
    // form's own caption bar where it draws one (a dialog on a desktop that would frame it with
    // buttons it has not).
    QPoint ClientOrigin() const override { return QPoint(ownFrame_.left(), ownFrame_.top()); }
    bool IsForm() const override { return true; }
    void TakeModalResult(TModalResult result) override { SetModalResult(result); }

protected:
    std::string GetText() const override { return caption_; }
    void SetText(std::string text) override;
    void ApplyBounds() override;
    void Prepare() override;

private:
    friend class FormWindow;
    void Painted();
    void FirstFrame();
    void FrameMade();
    void ShowWithToolkitFrame();
    void ComeForward();
    void Refit();
    QMargins Frame() const;

    FormWindow* window_;
    std::string caption_;
    TBorderStyle borderStyle_ = bsSizeable;
    TModalResult modalResult_ = mrNone;
    ModalShowing* showing_ = nullptr; // while the form is shown modally
    bool awaitingFrame_ = false;
    bool framePosted_ = false;
    std::vector<std::pair<const void*, std::function<void()>>> atFirstFrame_;
    // The frame guessed before the desktop has framed the window, and what the last fitting used.
    QMargins frameGuess_;
    // The frame the form draws itself, round its client area inside its window (none: the
    // desktop's).
    QMargins ownFrame_;
    QMargins fittedFrame_;
    QRect fittedWorkArea_;
    QSize fittedClient_;
};

// The filter that gives each key press to the form it is pressed in (FormKeys.cpp), for the
// application to install in front of every window.
std::unique_ptr<QObject> NewFormKeyFilter();

} // namespace vcl
