#include "Accessible.h"

#include "Application.h"
#include "Button.h"
#include "Edit.h"
#include "Form.h"
#include "Image.h"
#include "InputGate.h"
#include "Label.h"
#include "RadioButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <functional>

namespace vcl {

namespace {

// A caption as it is read: the ampersand of the access key dropped, a doubled one kept once.
QString Spoken(const std::string& caption)
{
    const QString text = QString::fromStdString(caption);
    QString spoken;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        spoken += text.at(i);
    }
    return spoken;
}

// A label without a caption is only a patch of colour: readers pass over it.
bool Decorative(const TControl& control)
{
    const auto* label = dynamic_cast<const TLabel*>(&control);
    return label && label->Caption().empty();
}

// A caption of hyphens alone draws a line.
bool DrawsLine(const TLabel& label)
{
    const std::string caption = label.Caption;
    return !caption.empty() && std::all_of(caption.begin(), caption.end(), [](char c) { return c == '-'; });
}

// The player's input reaches the control: it is shown and enabled, in the window that takes input.
bool TakesInput(const TWinControl& control)
{
    return Application && control.CanFocus() && Application->InputWindow() == control.Widget()->window();
}

// A reader's input takes the road of the player's, in its order with the rest.
void AsInput(QWidget* widget, std::function<void()> input)
{
    if (InputGate* gate = InputGate::Instance())
        gate->Submit([widget = QPointer<QWidget>(widget), input = std::move(input)] {
            if (widget)
                input();
        });
}

// Runs a press from the event loop, as the player's press comes, once the reader has had its
// answer; it is input to the control's window as a click is, in its turn, and then the control
// must still take input, or the press is dropped.
void PressLater(TWinControl* control, std::function<void()> press)
{
    QMetaObject::invokeMethod(
        control->Widget(),
        [control, press = std::move(press)] {
            AsInput(control->Widget(), [control, press] {
                if (TakesInput(*control))
                    Application->Dispatch(press);
            });
        },
        Qt::QueuedConnection);
}

// What every control of ours has: the name given to it, else its caption; and the focus,
// which a reader moves only where the player could.
class ControlAccessible : public QAccessibleWidget {
public:
    ControlAccessible(TControl* control, QAccessible::Role role)
        : QAccessibleWidget(control->Widget(), role), control_(control)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? CaptionName() : name;
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        auto* control = dynamic_cast<TWinControl*>(control_);
        return control && TakesInput(*control) ? QStringList{setFocusAction()} : QStringList{};
    }

    void doAction(const QString& action) override
    {
        auto* control = dynamic_cast<TWinControl*>(control_);
        if (control && action == setFocusAction() && TakesInput(*control))
            control->TakeFocus(Qt::OtherFocusReason);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    virtual QString CaptionName() const { return Spoken(control_->Caption); }
    TControl* control_;
};

class ButtonAccessible : public ControlAccessible {
public:
    explicit ButtonAccessible(TButton* button) : ControlAccessible(button, QAccessible::Button), button_(button) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = ControlAccessible::state();
        s.defaultButton = button_->Default;
        return s;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + ControlAccessible::actionNames(); }

    // The access key, said as a reader says a shortcut.
    QStringList keyBindingsForAction(const QString& action) const override
    {
        const char key = button_->AccessKey();
        if (action != pressAction() || key == 0)
            return {};
        return {QKeySequence(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(key))).toString()};
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction()) {
            TButton* button = button_;
            PressLater(button, [button] { button->Click(); });
        } else {
            ControlAccessible::doAction(action);
        }
    }

private:
    TButton* button_;
};

// A radio button is read as one, checked or not; pressing or toggling it is the player's press,
// so it selects the button as a click does and never unchecks it.
class RadioAccessible : public ControlAccessible {
public:
    explicit RadioAccessible(TRadioButton* radio) : ControlAccessible(radio, QAccessible::RadioButton), radio_(radio)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = ControlAccessible::state();
        s.checkable = true;
        s.checked = radio_->Checked;
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction(), toggleAction()} + ControlAccessible::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction() || action == toggleAction()) {
            TRadioButton* radio = radio_;
            PressLater(radio, [radio] { radio->Press(); });
        } else {
            ControlAccessible::doAction(action);
        }
    }

private:
    TRadioButton* radio_;
};

// An edit box lets a reader read and change its text while it is shown, the way the player
// types; a hidden box shows no text, so it gives none, and its changes are not told.
class EditAccessible : public ControlAccessible,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    explicit EditAccessible(TEdit* edit)
        : ControlAccessible(edit, QAccessible::EditableText), edit_(edit),
          line_(static_cast<QLineEdit*>(edit->Widget()))
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Shown() ? line_->text() : QString();
        return ControlAccessible::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = ControlAccessible::state();
        s.editable = true;
        s.selectableText = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return Shown() ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
        if (type == QAccessible::EditableTextInterface)
            return Shown() ? static_cast<QAccessibleEditableTextInterface*>(this) : nullptr;
        return ControlAccessible::interface_cast(type);
    }

    // Reading.
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index == 0 && line_->hasSelectedText()) {
            *start = line_->selectionStart();
            *end = line_->selectionEnd();
        }
    }
    int selectionCount() const override { return line_->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            line_->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            line_->setSelection(start, end - start);
    }
    int cursorPosition() const override { return line_->cursorPosition(); }
    void setCursorPosition(int position) override { line_->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        const QString all = line_->text();
        start = std::clamp(start, 0, static_cast<int>(all.size()));
        end = std::clamp(end < 0 ? static_cast<int>(all.size()) : end, start, static_cast<int>(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(line_->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QString all = line_->text();
        if (offset < 0 || offset >= all.size())
            return {};
        const QFontMetrics metrics(line_->font());
        const QRect inside = line_->contentsRect();
        const int x = inside.left() + metrics.horizontalAdvance(all.left(offset));
        const QRect local(x, inside.top(), metrics.horizontalAdvance(all.at(offset)), metrics.height());
        return QRect(line_->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override { return line_->cursorPositionAt(line_->mapFromGlobal(point)); }
    void scrollToSubstring(int, int end) override { line_->setCursorPosition(end); }
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

    // Changing: only where the player could type, and as typing or pasting goes.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override
    {
        TEdit* edit = edit_;
        QLineEdit* line = line_;
        AsInput(line, [edit, line, start, end, text] {
            if (!TakesInput(*edit) || line->isReadOnly())
                return;
            line->setSelection(start, end - start);
            if (text.isEmpty())
                line->del();
            else
                line->insert(text);
        });
    }

protected:
    QString CaptionName() const override { return {}; } // an edit box's text is not its name

private:
    bool Shown() const { return line_->isVisible(); }
    TEdit* edit_;
    QLineEdit* line_;
};

class LabelAccessible : public ControlAccessible {
public:
    explicit LabelAccessible(TLabel* label)
        : ControlAccessible(label, QAccessible::StaticText), label_(label)
    {
    }

    QAccessible::Role role() const override
    {
        return DrawsLine(*label_) ? QAccessible::Separator : QAccessible::StaticText;
    }

protected:
    QString CaptionName() const override { return DrawsLine(*label_) ? QString() : Spoken(label_->Caption); }

private:
    TLabel* label_;
};

class ImageAccessible : public ControlAccessible {
public:
    explicit ImageAccessible(TImage* image) : ControlAccessible(image, QAccessible::Graphic) {}

protected:
    QString CaptionName() const override { return {}; }
};

// A form is a window, or a dialog with a dialog's frame; its children are what it shows,
// without the patches of colour.
class FormAccessible : public ControlAccessible {
public:
    explicit FormAccessible(TForm* form)
        : ControlAccessible(form, QAccessible::Window), form_(form)
    {
    }

    QAccessible::Role role() const override
    {
        return form_->BorderStyle == bsDialog ? QAccessible::Dialog : QAccessible::Window;
    }
    QStringList actionNames() const override { return {}; }
    void doAction(const QString&) override {}

    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const auto children = Children();
        if (index < 0 || index >= static_cast<int>(children.size()))
            return nullptr;
        return QAccessible::queryAccessibleInterface(children[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto children = Children();
        auto it = std::find(children.begin(), children.end(), child ? child->object() : nullptr);
        return it == children.end() ? -1 : static_cast<int>(it - children.begin());
    }

private:
    std::vector<QObject*> Children() const
    {
        std::vector<QObject*> children;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (!child || child->isWindow())
                continue;
            const TControl* control = TControl::FromWidget(child);
            if (control && control->Widget() == child && Decorative(*control))
                continue;
            children.push_back(child);
        }
        return children;
    }
    TForm* form_;
};

QAccessibleInterface* Describe(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (auto* box = qobject_cast<QMessageBox*>(widget))
        return new QAccessibleWidget(box, QAccessible::AlertMessage);
    TControl* control = TControl::FromWidget(widget);
    if (!control || control->Widget() != widget)
        return nullptr;
    if (auto* form = dynamic_cast<TForm*>(control))
        return new FormAccessible(form);
    if (auto* radio = dynamic_cast<TRadioButton*>(control))
        return new RadioAccessible(radio);
    if (auto* button = dynamic_cast<TButton*>(control))
        return new ButtonAccessible(button);
    if (auto* edit = dynamic_cast<TEdit*>(control))
        return new EditAccessible(edit);
    if (auto* label = dynamic_cast<TLabel*>(control))
        return new LabelAccessible(label);
    if (auto* image = dynamic_cast<TImage*>(control))
        return new ImageAccessible(image);
    return nullptr; // the memo keeps the platform's own description
}

} // namespace

void InstallAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&Describe);
        return true;
    }();
    (void)installed;
}

} // namespace vcl
