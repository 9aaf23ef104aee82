#include "Form.h"

#include "Button.h"
#include "Caption.h"
#include "EventLoop.h"
#include "Modal.h"
#include "Placement.h"
#include "Platform.h"
#include "Text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace vcl {

namespace {
const QEvent::Type FirstFrameEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}

class FormWindow : public QWidget {
public:
    TForm* form = nullptr;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == FirstFrameEvent) {
            form->FirstFrame();
            return true;
        }
        if (event->type() == ActivationEvent) {
            form->Activate(false);
            return true;
        }
        if (event->type() == QEvent::WindowActivate) {
            // Coming back from another window or program, as well as the first showing.
            const bool handled = QWidget::event(event);
            form->Activate(false);
            return handled;
        }
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        form->Painted();
    }
    void closeEvent(QCloseEvent* event) override
    {
        // The system menu's Close (title bar button, Alt+F4): the form decides.
        event->ignore();
        TForm* f = form;
        RunHandler([f] { f->Close(); });
    }
    // Qt's own moves of the focus (a Tab that the form's keys leave to Qt, with Meta, or a
    // move asked for by Qt itself) go round the form's tab order too, as the form's Tab does.
    bool focusNextPrevChild(bool next) override
    {
        return form->SelectNext(form->ActiveControl(), next);
    }
    // The platform window's exposure, before the widget paints into it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && watched == windowHandle())
            form->FrameMade();
        return QWidget::eventFilter(watched, event);
    }
};

TForm::TForm(TComponent* owner) : TWinControl(owner, new FormWindow)
{
    window_ = static_cast<FormWindow*>(Widget());
    window_->form = this;
    window_->setFocusPolicy(Qt::NoFocus);
    TControl::SetVisible(false);
    SetColor(clBtnFace);
    ApplyFont();
    SetText(std::string());
}

TForm::~TForm()
{
    // The controls go before the window that holds their widgets.
    DestroyComponents();
}

TForm* TControl::ParentForm() const { return static_cast<TForm*>(FormControl()); }

TForm* TForm::FromWindow(const QWidget* window)
{
    const auto* formWindow = dynamic_cast<const FormWindow*>(window);
    return formWindow ? formWindow->form : nullptr;
}

void TForm::SetText(std::string text)
{
    caption_ = std::move(text);
    // An empty title would make the platform show the program's name instead; a blank keeps
    // the caption bar empty.
    window_->setWindowTitle(caption_.empty() ? QStringLiteral(" ") : ToQString(caption_));
}

void TForm::SetBorderStyle(TBorderStyle style)
{
    borderStyle_ = style;
    const bool ownCaption = style == bsDialog && Platform().OwnDialogCaptions();
    window_->setWindowFlags(style != bsDialog ? Qt::Window : DialogFlags(ownCaption));
    if (ownCaption)
        AddOwnCaption(window_);
    else
        RemoveOwnCaption(window_);
    const QMargins own = ownCaption ? OwnCaptionFrame : QMargins();
    if (own != ownFrame_) {
        ownFrame_ = own;
        for (int i = 0; i < ComponentCount; ++i) {
            if (auto* control = dynamic_cast<TControl*>(Components[i]))
                control->MoveTo(control->GetLeft(), control->GetTop());
        }
    }
    ApplyBounds();
}

QMargins TForm::Frame() const
{
    if (!ownFrame_.isNull())
        return ownFrame_;
    const QMargins own = Platform().FrameOf(window_);
    return own.isNull() ? frameGuess_ : own;
}

void TForm::ApplyBounds()
{
    const int clientWidth = std::max(0, GetClientWidth());
    const int clientHeight = std::max(0, GetClientHeight());
    const bool fixedSize = borderStyle_ == bsDialog;
    // A frame of the form's own lies inside its window.
    if (fixedSize)
        window_->setFixedSize(QSize(clientWidth, clientHeight).grownBy(ownFrame_));
    const QRect designed(left_ + FrameWidth, top_ + FrameWidth + CaptionHeight, clientWidth, clientHeight);
    fittedFrame_ = Frame();
    fittedWorkArea_ = Platform().WorkArea();
    const QRect fitted = FitIn(designed, fittedFrame_, fittedWorkArea_, fixedSize);
    window_->setGeometry(fitted.marginsAdded(ownFrame_));
    if (fitted.size() == fittedClient_)
        return;
    fittedClient_ = fitted.size();
    if (OnResize)
        RunHandler([this] { OnResize(this); });
}

// Fitted again when the desktop's frame has become known or the work area has changed; a window
// the player has maximised, or moved since, stays where it is until then.
void TForm::Refit()
{
    if (!window_->isVisible() || (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    if (Frame() == fittedFrame_ && Platform().WorkArea() == fittedWorkArea_)
        return;
    ApplyBounds();
}

void TForm::WorkAreaChanged()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (TForm* form = FromWindow(window))
            form->Refit();
    }
}

void TForm::SetVisible(bool visible)
{
    if (visible == GetVisible())
        return;
    awaitingFrame_ = visible;
    framePosted_ = false;
    atFirstFrame_.clear(); // a countdown begun goes on from its start
    if (visible) {
        // A dialog made to draw its own caption bar before the platform learnt that the desktop
        // would not show it so takes the toolkit's frame.
        if (OwnCaptionClose(window_) && !Platform().OwnDialogCaptions())
            Reframe(window_, [this] { SetBorderStyle(borderStyle_); });
        // Placed with the frame the desktop will draw, when it says so before the first showing.
        frameGuess_ = AnnouncedFrame(window_, frameGuess_);
        ApplyBounds();
        DrawOnceActive(window_);
        KeepFixedSize(window_);
        // Where the showing asks for the activation once, below, Qt's own request at a showing
        // (Qt 6.8 makes one) would be a second, which the desktop may take for a window wanting
        // attention.
        if (Platform().ActivationAskedOnce())
            window_->setAttribute(Qt::WA_ShowWithoutActivating);
        TControl::SetVisible(true);
        ComeForward();
        ReframeIfNeverConfigured(window_, [this] { ShowWithToolkitFrame(); });
        Platform().WindowShown(window_);
        // The showing's activation, before the window is first drawn: its first frame shows what
        // OnActivate has set.
        Activate(true);
    } else {
        TControl::SetVisible(false);
        Platform().WindowHidden(window_);
    }
}

// The window appears with its visible controls as they were last set; hidden ones catch up
// when they are shown.
void TForm::Prepare()
{
    TControl::Prepare();
    for (int i = 0; i < ComponentCount; ++i) {
        auto* control = dynamic_cast<TControl*>(Components[i]);
        if (control && control->Visible)
            control->Prepare();
    }
}

void TForm::Activate(bool showing)
{
    if (!GetVisible())
        return;
    if (showing && OnActivate)
        RunHandler([this] { OnActivate(this); });
    if (GetVisible() && !ActiveControl())
        SelectFirst();
}

// The first paint of a showing is done: the first frame is on the screen once that paint has
// gone to the display, on the next turn of the event loop.
void TForm::Painted()
{
    if (!awaitingFrame_ || framePosted_)
        return;
    framePosted_ = true;
    QCoreApplication::postEvent(window_, new QEvent(FirstFrameEvent));
}

// A dialog that the desktop never showed with its own caption bar, shown anew with the toolkit's
// frame (OwnDialogCaptions is false by now); its showing goes on: its first frame is still to come.
void TForm::ShowWithToolkitFrame()
{
    Reframe(window_, [this] { SetBorderStyle(borderStyle_); });
    window_->show();
    ComeForward();
}

// The window just shown. A Wayland window's own frame is made as it is shown, or, where the
// compositor is asked whether it draws the frame itself, once it has answered, before the window
// is first exposed: its first frame is drawn fitted with it. Then to the front.
void TForm::ComeForward()
{
    if (Frame() != fittedFrame_)
        ApplyBounds();
    if (QWindow* handle = window_->windowHandle())
        handle->installEventFilter(window_);
    window_->raise();
    window_->activateWindow();
}

void TForm::FrameMade()
{
    if (awaitingFrame_ && !framePosted_ && GetVisible() && Frame() != fittedFrame_)
        ApplyBounds();
}

void TForm::FirstFrame()
{
    if (!awaitingFrame_ || !GetVisible())
        return;
    awaitingFrame_ = false;
    Platform().WindowOnScreen(window_);
    auto actions = std::move(atFirstFrame_);
    atFirstFrame_.clear();
    for (auto& [key, action] : actions)
        RunHandler(action);
    // By now the desktop has framed the window.
    Refit();
}

void TForm::AtFirstFrame(const void* key, std::function<void()> action)
{
    ForgetFirstFrame(key);
    atFirstFrame_.emplace_back(key, std::move(action));
}

void TForm::ForgetFirstFrame(const void* key)
{
    std::erase_if(atFirstFrame_, [key](const auto& entry) { return entry.first == key; });
}

TModalResult TForm::ShowModal()
{
    if (GetVisible() || showing_)
        throw EInvalidOperation("Cannot make a visible window modal");
    if (Ending())
        return mrCancel;
    ModalShowing showing(window_);
    showing_ = &showing;
    modalResult_ = mrNone;
    struct Over {
        ModalShowing*& showing;
        ~Over() { showing = nullptr; }
    } over{showing_};
    showing.place = [this](const QMargins& frameGuess) {
        frameGuess_ = frameGuess;
        ApplyBounds();
    };
    showing.show = [this] { SetVisible(true); };
    showing.hide = [this] {
        if (modalResult_ == mrNone)
            modalResult_ = mrCancel; // the program is ending
        SetVisible(false);
    };
    showing.Run();
    return modalResult_;
}

void TForm::SetModalResult(TModalResult result)
{
    modalResult_ = result;
    if (showing_)
        showing_->SetEnded(result != mrNone);
}

void TForm::Close()
{
    if (showing_)
        SetModalResult(mrCancel);
    else if (MainFormControl() == this)
        SetEnding(true);
    else
        SetVisible(false);
}

TWinControl* TForm::ActiveControl() const
{
    QWidget* focus = window_->focusWidget();
    if (!focus || focus == window_)
        return nullptr;
    auto* control = dynamic_cast<TWinControl*>(TControl::FromWidget(focus));
    return control && control != this && control->Visible ? control : nullptr;
}

namespace {

// The form's visible tab stops in tab order.
std::vector<TWinControl*> TabStops(const TForm& form)
{
    std::vector<TWinControl*> stops;
    for (int i = 0; i < form.ComponentCount; ++i) {
        auto* control = dynamic_cast<TWinControl*>(form.Components[i]);
        if (control && control->TabStop && control->CanFocus())
            stops.push_back(control);
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TWinControl* a, const TWinControl* b) { return a->TabOrder < b->TabOrder; });
    return stops;
}

} // namespace

void TForm::SelectFirst()
{
    const auto stops = TabStops(*this);
    if (!stops.empty())
        stops.front()->TakeFocus(Qt::TabFocusReason);
}

bool TForm::SelectNext(TWinControl* current, bool forward)
{
    const auto stops = TabStops(*this);
    if (stops.empty())
        return false;
    TWinControl* next = nullptr;
    if (!current) {
        next = forward ? stops.front() : stops.back();
    } else if (forward) {
        // The first stop after the current control in tab order, round to the first.
        auto after = std::find_if(stops.begin(), stops.end(),
                                  [current](const TWinControl* c) { return c->TabOrder > current->TabOrder; });
        next = after != stops.end() ? *after : stops.front();
    } else {
        auto before = std::find_if(stops.rbegin(), stops.rend(),
                                   [current](const TWinControl* c) { return c->TabOrder < current->TabOrder; });
        next = before != stops.rend() ? *before : stops.back();
    }
    next->TakeFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

TButton* TForm::DefaultButton() const
{
    for (int i = 0; i < ComponentCount; ++i) {
        auto* button = dynamic_cast<TButton*>(Components[i]);
        if (button && button->Default && button->CanFocus())
            return button;
    }
    return nullptr;
}

bool TForm::ClickAccessKey(char key)
{
    for (int i = 0; i < ComponentCount; ++i) {
        auto* button = dynamic_cast<TButton*>(Components[i]);
        if (button && button->AccessKey() == key && button->CanFocus()) {
            button->Click(); // the focus stays where it is
            return true;
        }
    }
    return false;
}

void TForm::DoCreate()
{
    if (OnCreate)
        RunHandler([this] { OnCreate(this); });
}

} // namespace vcl
