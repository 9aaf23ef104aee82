#pragma once
// TComponent, TControl and TWinControl: ownership, names, place, size,
// visibility, colour, font and focus of everything that sits on a form.

#include "Font.h"
#include "Property.h"
#include "Types.h"

#include <QPoint>

#include <memory>
#include <string>
#include <vector>

class QWidget;
class QColor;

namespace vcl {

class TForm;

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }

    std::string GetName() const { return name_; }
    virtual void SetName(std::string name);
    VCL_PROPERTY(std::string, TComponent, Name);

    int GetComponentCount() const { return static_cast<int>(components_.size()); }
    VCL_READONLY(int, TComponent, ComponentCount);

    // Components[i]: the owned components in creation order.
    class ComponentList {
    public:
        explicit ComponentList(const TComponent* owner) : owner_(owner) {}
        ComponentList(const ComponentList&) = delete;
        ComponentList& operator=(const ComponentList&) = delete;
        TComponent* operator[](int index) const { return owner_->components_.at(static_cast<std::size_t>(index)); }

    private:
        const TComponent* owner_;
    };
    ComponentList Components{this};

protected:
    // Frees the owned components, last created first.
    void DestroyComponents();

private:
    TComponent* owner_;
    std::string name_;
    std::vector<TComponent*> components_;
};

// A component with a place on a form.
class TControl : public TComponent {
public:
    ~TControl() override;

    int GetLeft() const { return left_; }
    void SetLeft(int value) { MoveTo(value, top_); }
    int GetTop() const { return top_; }
    void SetTop(int value) { MoveTo(left_, value); }
    int GetWidth() const { UpdateSize(); return width_; }
    void SetWidth(int value) { SetBounds(left_, top_, value, GetHeight()); }
    int GetHeight() const { UpdateSize(); return height_; }
    void SetHeight(int value) { SetBounds(left_, top_, GetWidth(), value); }
    virtual void SetBounds(int left, int top, int width, int height);

    bool GetVisible() const { return visible_; }
    virtual void SetVisible(bool visible);
    TColor GetColor() const { return color_; }
    void SetColor(TColor color);
    std::string GetCaption() const { return GetText(); }
    void SetCaption(std::string caption) { SetText(std::move(caption)); }

    VCL_PROPERTY(int, TControl, Left);
    VCL_PROPERTY(int, TControl, Top);
    VCL_PROPERTY(int, TControl, Width);
    VCL_PROPERTY(int, TControl, Height);
    VCL_PROPERTY(bool, TControl, Visible);
    VCL_PROPERTY(TColor, TControl, Color);
    VCL_PROPERTY(std::string, TControl, Caption);

    // What a screen reader calls the control; a control with a caption is called by it.
    std::string GetAccessibleName() const;
    void SetAccessibleName(std::string name);
    VCL_PROPERTY(std::string, TControl, AccessibleName);
    // What a screen reader says after the name and the role.
    std::string GetAccessibleDescription() const;
    void SetAccessibleDescription(std::string description);
    VCL_PROPERTY(std::string, TControl, AccessibleDescription);

    // The control's own font; starts as a copy of its form's font.
    TFont* const Font;

    // The form the control sits on (the form itself for a form): as a control, and as a form
    // (defined with TForm, in Form.cpp).
    TControl* FormControl() const;
    TForm* ParentForm() const;
    // Whether the control is a form, the window its controls lie in.
    virtual bool IsForm() const { return false; }
    // Where the client area, in which the control's own controls lie, begins in its widget.
    virtual QPoint ClientOrigin() const { return QPoint(); }
    // A button of the control's with a modal result has been clicked: a form takes the result
    // as its ModalResult.
    virtual void TakeModalResult(TModalResult /*result*/) {}
    QWidget* Widget() const { return widget_; }
    // The control whose widget is, or contains, the given widget.
    static TControl* FromWidget(const QWidget* widget);
    // Windowed controls (buttons, edit boxes, radio buttons, memos) lie over labels and pictures
    // and can take the focus.
    virtual bool IsWindowed() const { return false; }

protected:
    // The widget belongs to the control from now on.
    TControl(TComponent* owner, QWidget* widget);

    virtual std::string GetText() const { return text_; }
    virtual void SetText(std::string text) { text_ = std::move(text); }
    virtual void ApplyBounds();

public:
    // Where the control is shown, apart from Left and Top: moved by the given amount, which its
    // window sets to keep it inside the client area the desktop gives (Left and Top stay).
    void SetShownShift(int right, int down)
    {
        shownShiftX_ = right;
        shownShiftY_ = down;
        ApplyBounds();
    }

protected:
    // A size that waits to be measured is measured now (an auto-sized label's).
    virtual void UpdateSize() const {}
    // The widget takes the control's font and notes its colour roles.
    virtual void ApplyFont();
    // Notes the colour roles of the control's colour.
    virtual void ApplyColor();
    // Notes a colour role of the widget's palette (every colour group, or the one given). The
    // roles noted go to the widget in one change: at once when it is on the screen, else just
    // before it appears (ApplyPalette).
    void SetPaletteColor(int role, TColor color);
    void SetPaletteColor(int role, const QColor& color, int group);
    // Gives the noted roles to the widget in one change when it is on the screen.
    void ApplyPaletteIfShown();
    void ApplyPalette();
    // Brings the widget up to date just before it appears: its palette, and whatever else the
    // control has put off until then.
    virtual void Prepare();

    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int shownShiftX_ = 0, shownShiftY_ = 0;

private:
    friend class TForm; // prepares its controls before it appears
    void MoveTo(int left, int top);

    struct PaletteColor {
        int group, role;
        unsigned rgb;
    };
    std::unique_ptr<TFont> font_; // owns Font
    QWidget* widget_;
    std::vector<PaletteColor> paletteColors_; // noted, not yet on the widget
    bool visible_ = true;
    TColor color_ = clBtnFace;
    std::string text_;
};

// A control that can take the focus and the keyboard.
class TWinControl : public TControl {
public:
    bool IsWindowed() const override { return true; }
    // Hiding the focused control leaves the focus with its form, no control focused.
    void SetVisible(bool visible) override;

    int GetTabOrder() const { return tabOrder_; }
    void SetTabOrder(int order) { tabOrder_ = order; }
    bool GetTabStop() const { return tabStop_; }
    void SetTabStop(bool stop) { tabStop_ = stop; }
    VCL_PROPERTY(int, TWinControl, TabOrder);
    VCL_PROPERTY(bool, TWinControl, TabStop);

    // Visible, on a visible form.
    bool CanFocus() const;
    // The control that has the focus on its form.
    bool Focused() const;
    // Gives the control the input focus; raises EInvalidOperation when it cannot take it.
    void SetFocus();
    // Takes the focus for the given reason (Qt::FocusReason); the keyboard and the program
    // select an edit box's whole text, a mouse click does not.
    virtual void TakeFocus(int reason);

protected:
    TWinControl(TComponent* owner, QWidget* widget);

private:
    int tabOrder_ = 0;
    bool tabStop_ = true;
};

// The platform colour for a TColor, system colours included.
QColor ToQColor(TColor color);

} // namespace vcl
