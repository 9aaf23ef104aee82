#include "Form.h"

#include "Application.h"
#include "Button.h"
#include "Platform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace vcl {

namespace {
const QEvent::Type ActivateEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}

class FormWindow : public QWidget {
public:
    TForm* form = nullptr;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == ActivateEvent) {
            form->Activated();
            return true;
        }
        if (event->type() == QEvent::WindowActivate) {
            // Coming back from another window or program, as well as the first showing.
            const bool handled = QWidget::event(event);
            form->WindowActivated();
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
        Application->Dispatch([f] { f->Close(); });
    }
    bool focusNextPrevChild(bool next) override
    {
        return form->SelectNext(form->ActiveControl(), next);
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
    window_->setWindowTitle(caption_.empty() ? QStringLiteral(" ") : QString::fromStdString(caption_));
}

void TForm::SetBorderStyle(TBorderStyle style)
{
    borderStyle_ = style;
    if (style == bsDialog)
        window_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    else
        window_->setWindowFlags(Qt::Window);
    ApplyBounds();
}

void TForm::ApplyBounds()
{
    const int clientWidth = std::max(0, GetClientWidth());
    const int clientHeight = std::max(0, GetClientHeight());
    if (borderStyle_ == bsDialog)
        window_->setFixedSize(clientWidth, clientHeight);
    window_->setGeometry(left_ + FrameWidth, top_ + FrameWidth + CaptionHeight, clientWidth, clientHeight);
}

void TForm::SetVisible(bool visible)
{
    if (visible == GetVisible())
        return;
    // The activation waits for the first paint, which may come while the window is shown.
    activatePending_ = visible;
    activationPosted_ = false;
    TControl::SetVisible(visible);
    if (visible) {
        ApplyBounds();
        window_->raise();
        window_->activateWindow();
        Platform().WindowShown(window_);
    } else {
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

// The window has appeared once its first paint is done: the activation follows on the next
// turn of the event loop, once that paint has gone to the display.
void TForm::Painted()
{
    if (!activatePending_ || activationPosted_)
        return;
    activationPosted_ = true;
    QCoreApplication::postEvent(window_, new QEvent(ActivateEvent));
}

void TForm::WindowActivated()
{
    // The first showing focuses its control after OnActivate has run.
    if (!activatePending_ && GetVisible() && !ActiveControl())
        SelectFirst();
}

void TForm::Activated()
{
    if (!activatePending_ || !GetVisible())
        return;
    activatePending_ = false;
    Platform().WindowOnScreen(window_);
    if (OnActivate)
        Application->Dispatch([this] { OnActivate(this); });
    if (GetVisible() && !ActiveControl())
        SelectFirst();
}

TModalResult TForm::ShowModal()
{
    if (GetVisible() || modal_)
        throw EInvalidOperation("Cannot make a visible window modal");
    if (Application->Terminated)
        return mrCancel;
    QWidget* previous = Application->InputWindow();
    modal_ = true;
    modalResult_ = mrNone;
    window_->setWindowModality(Qt::ApplicationModal);
    Application->PushModal(window_);
    SetVisible(true);
    Application->RunLoop([this] { return modalResult_ != mrNone; });
    if (modalResult_ == mrNone)
        modalResult_ = mrCancel; // the program is ending
    const TModalResult result = modalResult_;
    SetVisible(false);
    Application->PopModal(window_);
    window_->setWindowModality(Qt::NonModal);
    modal_ = false;
    Application->Reactivate(previous);
    return result;
}

void TForm::Close()
{
    if (modal_)
        modalResult_ = mrCancel;
    else if (Application->MainForm == this)
        Application->Terminate();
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
        Application->Dispatch([this] { OnCreate(this); });
}

} // namespace vcl
