/*
 * Keeps the ownership tree of components and passes each control's place, font, colour and focus
 * on to its Qt widget. An owner lists its components and deletes them with itself, while a
 * registry leads from a widget back to its control. Colours are first noted as palette roles and
 * reach the widget together, at once when it is on the screen or else from Prepare. Every change
 * of place ends in ApplyBounds, which turns form coordinates into widget coordinates.
 */
#include "Controls.h"

#include "ClassicPalette.h"
#include "Text.h"


#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <unordered_map>

namespace vcl {

namespace {

// Created on first use, so it exists for whichever control is constructed first. It owns neither
// the widgets nor the controls: the constructor of TControl adds an entry and the destructor takes
// it out.
std::unordered_map<const QWidget*, TControl*>& ControlsByWidget()
{
    static std::unordered_map<const QWidget*, TControl*> controls;
    return controls;
}

} // namespace

// ---- TComponent -------------------------------------------------------------------------------

TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_)
        owner_->components_.push_back(this);
}

TComponent::~TComponent()
{
    // For a TControl the list is already empty here, as its own destructor has run this before
    // deleting the widget.
    DestroyComponents();
    if (owner_) {
        auto& list = owner_->components_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TComponent::SetName(std::string name) { name_ = std::move(name); }

void TComponent::DestroyComponents()
{
    // The last entry is read afresh each round, because a deletion changes the list and would
    // invalidate an iterator kept over it.
    while (!components_.empty()) {
        TComponent* last = components_.back();
        delete last; // takes itself off the list
    }
}

// ---- TControl ---------------------------------------------------------------------------------

TControl::TControl(TComponent* owner, QWidget* widget)
    : TComponent(owner), Font(new TFont), font_(Font), widget_(widget)
{
    ControlsByWidget()[widget_] = this;
    if (auto* form = dynamic_cast<TControl*>(owner); form && form->IsForm()) {
        widget_->setParent(form->Widget());
        Font->Assign(*form->Font); // the form's font unless the control is given its own
        color_ = form->Color;
        // Labels and pictures lie in creation order under every windowed control.
        for (QObject* sibling : form->Widget()->children()) {
            // Qt lists children from the bottom of the stack up, so the first windowed control
            // found is the lowest. Going just under it puts the new control above earlier labels
            // and below all windowed controls; TWinControl's constructor raises its own widget
            // again afterwards.
            auto* siblingWidget = qobject_cast<QWidget*>(sibling);
            TControl* control = siblingWidget ? FromWidget(siblingWidget) : nullptr;
            // FromWidget climbs to the parents, so a plain child widget yields the form itself;
            // comparing the widgets rules that out.
            if (control && control != this && control->Widget() == siblingWidget && control->IsWindowed()) {
                widget_->stackUnder(siblingWidget);
                break;
            }
        }
    }
    // Set only after the form's font has been copied, so that the copy does not reach ApplyFont
    // through this handler during construction.
    Font->OnChange = [this] {
        ApplyFont();
        ApplyPaletteIfShown();
    };
    widget_->setAttribute(Qt::WA_MacShowFocusRect, false);
}

TControl::~TControl()
{
    // The owned controls go first, while their widgets still exist. Deleting this widget first
    // would make Qt delete its child widgets, and the owned controls would then delete them a
    // second time.
    DestroyComponents();
    // An entry left behind would let FromWidget return a dead control once a new widget got the
    // same address.
    ControlsByWidget().erase(widget_);
    delete widget_;
}

TControl* TControl::FromWidget(const QWidget* widget)
{
    auto& controls = ControlsByWidget();
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        auto it = controls.find(w);
        if (it != controls.end())
            return it->second;
    }
    return nullptr;
}

TControl* TControl::FormControl() const
{
    // The search follows owners, not parent widgets, and the nearest form wins. Without a form
    // among them the result is nullptr.
    for (TComponent* c = const_cast<TControl*>(this); c; c = c->Owner()) {
        if (auto* control = dynamic_cast<TControl*>(c); control && control->IsForm())
            return control;
    }
    return nullptr;
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    ApplyBounds();
}

void TControl::MoveTo(int left, int top)
{
    left_ = left;
    top_ = top;
    ApplyBounds();
}

void TControl::ApplyBounds()
{
    // A control on a form lies in its client area, which may begin below a caption bar of the
    // form's own.
    QPoint origin;
    if (auto* form = dynamic_cast<TControl*>(Owner()); form && form->IsForm() && widget_->parentWidget() == form->Widget())
        origin = form->ClientOrigin();
    // With a client origin of (3, 30) and a shift of (0, -5), a control at Left 10, Top 20 is
    // placed at (13, 45). Left and Top themselves stay 10 and 20.
    widget_->setGeometry(origin.x() + left_ + shownShiftX_, origin.y() + top_ + shownShiftY_, width_, height_);
}

void TControl::SetVisible(bool visible)
{
    // Prepare runs before the widget is shown, so it never appears in outdated colours. On a
    // window not yet shown the roles stay noted. A widget without a parent counts as a window, so
    // parentWidget() is not null where it is used.
    visible_ = visible;
    // A control about to appear, on a window that is shown or is a window itself.
    if (visible && !widget_->isVisible() && (widget_->isWindow() || widget_->parentWidget()->isVisible()))
        Prepare();
    widget_->setVisible(visible);
}

void TControl::Prepare() { ApplyPalette(); }

std::string TControl::GetAccessibleName() const { return ToStdString(widget_->accessibleName()); }

void TControl::SetAccessibleName(std::string name) { widget_->setAccessibleName(ToQString(name)); }

std::string TControl::GetAccessibleDescription() const
{
    return ToStdString(widget_->accessibleDescription());
}

void TControl::SetAccessibleDescription(std::string description)
{
    widget_->setAccessibleDescription(ToQString(description));
}

void TControl::SetColor(TColor color)
{
    color_ = color;
    ApplyColor();
    ApplyPaletteIfShown();
}

void TControl::ApplyColor()
{
    SetPaletteColor(QPalette::Window, color_);
    SetPaletteColor(QPalette::Button, color_);
    widget_->setBackgroundRole(QPalette::Window);
    widget_->setAutoFillBackground(true);
}

void TControl::ApplyFont()
{
    // Qt hands a widget's new font down to children that have none set. The loop therefore first
    // fixes the font of each owned control that was still inheriting. The test further down leaves
    // a control that already shows the right font unset, which is the state this loop looks for.
    const QFont font = Font->ToQFont();
    // A control keeps its own font when its window's font changes.
    for (int i = 0; i < ComponentCount; ++i) {
        auto* control = dynamic_cast<TControl*>(Components[i]);
        if (control && !control->widget_->testAttribute(Qt::WA_SetFont))
            control->widget_->setFont(control->Font->ToQFont());
    }
    // A control in its window's font shows it already.
    if (widget_->testAttribute(Qt::WA_SetFont) || widget_->isWindow() || widget_->font() != font)
        widget_->setFont(font);
    SetPaletteColor(QPalette::WindowText, Font->Color);
    SetPaletteColor(QPalette::ButtonText, Font->Color);
    SetPaletteColor(QPalette::Text, Font->Color);
}

void TControl::SetPaletteColor(int role, TColor color) { SetPaletteColor(role, ToQColor(color), QPalette::All); }

void TControl::SetPaletteColor(int role, const QColor& color, int group)
{
    // A role set for every group replaces what was noted for it in any group.
    std::erase_if(paletteColors_, [&](const PaletteColor& c) {
        return c.role == role && (group == QPalette::All || c.group == group);
    });
    // Later entries are applied over earlier ones. Text noted for Disabled and then for all groups
    // leaves one entry; noted for all and then for Disabled leaves two, and the second changes
    // only the disabled colour.
    paletteColors_.push_back({group, role, color.rgba()});
}

void TControl::ApplyPaletteIfShown()
{
    if (widget_->isVisible())
        ApplyPalette();
}

void TControl::ApplyPalette()
{
    if (paletteColors_.empty())
        return;
    // Starting from the widget's present palette keeps the roles that were not noted.
    QPalette palette = widget_->palette();
    for (const PaletteColor& c : paletteColors_)
        palette.setColor(static_cast<QPalette::ColorGroup>(c.group), static_cast<QPalette::ColorRole>(c.role),
                         QColor::fromRgba(c.rgb));
    // Cleared before setPalette, whose change event is delivered at once, so a call that leads
    // back here finds nothing left to apply.
    paletteColors_.clear();
    widget_->setPalette(palette);
}

// ---- TWinControl ------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner, QWidget* widget) : TControl(owner, widget)
{
    widget->setFocusPolicy(Qt::StrongFocus);
    // The newest windowed control comes to the top, undoing the stacking under its siblings done
    // by TControl's constructor.
    if (!widget->isWindow())
        widget->raise();
}

void TWinControl::SetVisible(bool visible)
{
    QWidget* window = Widget()->window();
    // Qt would pass the focus of a hidden widget to the next one in the tab chain, so the window
    // takes it before the hiding.
    if (!visible && window != Widget() && window->focusWidget() == Widget())
        window->setFocus(Qt::OtherFocusReason);
    TControl::SetVisible(visible);
}

bool TWinControl::CanFocus() const
{
    const TControl* form = FormControl();
    if (!Visible || !Widget()->isEnabled())
        return false;
    // A form needs only its own Visible, tested above. Another control needs a visible form too,
    // and without any form it cannot take the focus.
    return form == this || (form && form->Visible);
}

bool TWinControl::Focused() const
{
    const QWidget* window = Widget()->window();
    // A window remembers its focus widget while it is inactive, so this can be true while the
    // keyboard belongs to another window.
    return window->focusWidget() == Widget();
}

void TWinControl::SetFocus()
{
    if (!CanFocus())
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    TakeFocus(Qt::OtherFocusReason);
}

void TWinControl::TakeFocus(int reason) { Widget()->setFocus(static_cast<Qt::FocusReason>(reason)); }

// ---- Colours ----------------------------------------------------------------------------------

// The system colours are the classic desktop's, of the one palette every window has.
QColor ToQColor(TColor color)
{
    static const QPalette classic = ClassicPalette();
    switch (color) {
    case clWindow:
        return classic.color(QPalette::Active, QPalette::Base);
    case clWindowText:
        return classic.color(QPalette::Active, QPalette::WindowText);
    case clBtnText:
        return classic.color(QPalette::Active, QPalette::ButtonText);
    case clBtnFace:
        return classic.color(QPalette::Active, QPalette::Button);
    default:
        // Red is in the lowest byte: 0xFF8000 gives red 0, green 0x80 and blue 0xFF. System
        // colours have to be matched before this, since only the three low bytes are read here.
        return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    }
}

} // namespace vcl
