#include "Accessible.h"

#include "AccessibleCalls.h"

#include "Button.h"
#include "Controls.h"
#include "Edit.h"
#include "EventLoop.h"
#include "Form.h"
#include "Image.h"
#include "InputGate.h"
#include "Label.h"
#include "Modal.h"
#include "RadioButton.h"
#include "Text.h"
#include "TextItems.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace vcl {

namespace {

// A caption as it is read: the ampersand of the access key dropped, a doubled one kept once.
QString Spoken(const std::string& caption)
{
    const QString text = ToQString(caption);
    QString spoken;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        spoken += text.at(i);
    }
    return spoken;
}

const char* const announcementProperty = "mnemoxAnnouncement";
const char* const labelProperty = "mnemoxAccessibleLabel";

TAnnouncement AnnouncementOf(const QWidget* window)
{
    const QVariant value = window->property(announcementProperty);
    return value.isValid() ? static_cast<TAnnouncement>(value.toInt()) : TAnnouncement::Window;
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
    return Running() && control.CanFocus() && InputWindow() == control.Widget()->window();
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
                    RunHandler(press);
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

    // The platform's relations, the label given to the control while it is shown, and the
    // controls it is the shown label of.
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        const auto label = widget()->property(labelProperty).value<QPointer<QWidget>>();
        if ((match & QAccessible::Label) && label && label->isVisible())
            if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label))
                found.append({accessible, QAccessible::Label});
        if ((match & QAccessible::Labelled) && widget()->isVisible() && widget()->parentWidget())
            for (QObject* sibling : widget()->parentWidget()->children())
                if (sibling->property(labelProperty).value<QPointer<QWidget>>() == widget())
                    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(sibling))
                        found.append({accessible, QAccessible::Labelled});
        return found;
    }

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

void WatchText(QLineEdit* line);

// A reader counts in characters, the box in UTF-16 units (UnitOf, Text.h).
int CharacterOf(const QString& text, int unit)
{
    return CodePointCount(text.left(std::clamp(unit, 0, static_cast<int>(text.size()))));
}

// A reader's change to a box's text, made where the player could type and as typing or pasting
// goes: the characters from `start` to `end` (places in characters) give way to `text`, which
// the box's limit may cut. Whether the write took effect: false when the box takes no input now
// (hidden, read-only, behind a modal window) or kept nothing of what was written.
bool WriteText(TEdit& edit, QLineEdit& line, int start, int end, const QString& text)
{
    if (!TakesInput(edit) || line.isReadOnly())
        return false;
    const QString before = line.text();
    const int count = CodePointCount(before);
    start = std::clamp(start, 0, count);
    end = std::clamp(end, start, count);
    const int from = UnitOf(before, start);
    const int to = UnitOf(before, end);
    line.setSelection(from, to - from);
    if (!text.isEmpty())
        line.insert(text);
    else if (to > from)
        line.del();
    const QString after = line.text();
    return after != before || QString(before).replace(from, to - from, text) == after;
}

// A text as a reader reads it, in characters: what ReadText gives now, its items (characters,
// words, sentences, the line) found at, before or after a place. Without a caret, a selection or
// places on the screen of its own unless the control has them.
class CharacterText : public QAccessibleTextInterface {
public:
    virtual QString ReadText() const = 0;

    QString text(int start, int end) const override
    {
        const QString all = ReadText();
        const int count = CodePointCount(all);
        start = std::clamp(start, 0, count);
        end = std::clamp(end < 0 ? count : end, start, count);
        const int from = UnitOf(all, start);
        return all.mid(from, UnitOf(all, end) - from);
    }
    int characterCount() const override { return CodePointCount(ReadText()); }
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return Item(offset, type, TTextSide::Before, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return Item(offset, type, TTextSide::After, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return Item(offset, type, TTextSide::At, start, end);
    }

    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}

private:
    // The item at, before or after a place (-2: the caret's), found in the text's units and told
    // in characters.
    QString Item(int offset, QAccessible::TextBoundaryType type, TTextSide side, int* start, int* end) const
    {
        const QString all = ReadText();
        if (offset == -2)
            offset = cursorPosition();
        const TTextItem item = TextItem(all, UnitOf(all, std::max(offset, 0)), type, side);
        *start = CharacterOf(all, item.start);
        *end = CharacterOf(all, item.end);
        return item.text;
    }
};

// An edit box lets a reader read and change its text where the player could type, the way the
// player types. A hidden box shows no text, so it reads as empty and its changes are not told;
// it keeps its text interface, so that a reader that looked at it while it was hidden reads it
// once it is shown. All places and lengths are in characters.
class EditAccessible : public ControlAccessible, public CharacterText, public QAccessibleEditableTextInterface {
public:
    explicit EditAccessible(TEdit* edit)
        : ControlAccessible(edit, QAccessible::EditableText), edit_(edit),
          line_(static_cast<QLineEdit*>(edit->Widget()))
    {
        WatchText(line_);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Shown();
        return ControlAccessible::text(t);
    }
    using CharacterText::text;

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
            return static_cast<CharacterText*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return ControlAccessible::interface_cast(type);
    }

    // Reading.
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index == 0 && Visible() && line_->hasSelectedText()) {
            const QString all = line_->text();
            *start = CharacterOf(all, line_->selectionStart());
            *end = CharacterOf(all, line_->selectionEnd());
        }
    }
    int selectionCount() const override { return Visible() && line_->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0 && Visible())
            line_->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index != 0 || !Visible())
            return;
        const QString all = line_->text();
        const int from = UnitOf(all, std::max(start, 0));
        line_->setSelection(from, UnitOf(all, std::max(end, 0)) - from);
    }
    int cursorPosition() const override { return Visible() ? CharacterOf(line_->text(), line_->cursorPosition()) : 0; }
    void setCursorPosition(int position) override
    {
        if (Visible())
            line_->setCursorPosition(UnitOf(line_->text(), std::max(position, 0)));
    }
    QString ReadText() const override { return Shown(); }
    QRect characterRect(int offset) const override
    {
        const QString all = Shown();
        if (offset < 0 || offset >= CodePointCount(all))
            return {};
        const int from = UnitOf(all, offset);
        const QFontMetrics metrics(line_->font());
        const QRect inside = line_->contentsRect();
        const int x = inside.left() + metrics.horizontalAdvance(all.left(from));
        const QRect local(x, inside.top(), metrics.horizontalAdvance(all.mid(from, UnitOf(all, offset + 1) - from)),
                          metrics.height());
        return QRect(line_->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return Visible() ? CharacterOf(line_->text(), line_->cursorPositionAt(line_->mapFromGlobal(point))) : -1;
    }
    void scrollToSubstring(int, int end) override { setCursorPosition(end); }

    // Changing: only where the player could type, and as typing or pasting goes.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override { Write(start, end, text); }
    // A reader's write is input: it runs in its turn. When it runs at once, the answer is its
    // effect; when it waits behind other input, it is taken, to be done in its turn.
    bool Write(int start, int end, const QString& text)
    {
        TEdit* edit = edit_;
        QLineEdit* line = line_;
        auto done = std::make_shared<std::optional<bool>>();
        AsInput(line, [edit, line, start, end, text, done] { *done = WriteText(*edit, *line, start, end, text); });
        return done->value_or(true);
    }

    // The caret and the selection move only while the box is shown (the player cannot move them
    // in a hidden box either); the answer is whether they moved as asked.
    bool MoveCaret(int position)
    {
        if (!Visible())
            return false;
        setCursorPosition(position);
        return cursorPosition() == std::clamp(position, 0, characterCount());
    }
    bool Select(int index, int start, int end)
    {
        if (index != 0 || !Visible())
            return false;
        setSelection(0, start, end);
        return true;
    }
    bool Unselect(int index)
    {
        if (index != 0 || selectionCount() == 0)
            return false;
        removeSelection(0);
        return selectionCount() == 0;
    }

    // A copy of the text the box shows; a hidden box shows none, and the clipboard keeps what
    // it had.
    bool Copy(int start, int end)
    {
        if (!Visible())
            return false;
        QGuiApplication::clipboard()->setText(text(start, end));
        return true;
    }

protected:
    QString CaptionName() const override { return {}; } // an edit box's text is not its name

private:
    bool Visible() const { return line_->isVisible(); }
    QString Shown() const { return Visible() ? line_->text() : QString(); }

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

// A message box's button, read after the text that labels it (the label whose buddy it is), so
// that a reader says the message with the button the focus is on, and a braille display shows
// them together. Pressing it is the player's click, in its turn.
class MessageButtonAccessible : public QAccessibleWidget {
public:
    explicit MessageButtonAccessible(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return Spoken(ToStdString(Button()->text()));
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (const auto* push = qobject_cast<const QPushButton*>(Button()))
            s.defaultButton = push->isDefault();
        return s;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    void doAction(const QString& action) override
    {
        if (action != pressAction())
            return QAccessibleWidget::doAction(action);
        QMetaObject::invokeMethod(
            Button(), [button = QPointer<QAbstractButton>(Button())] {
                AsInput(button, [button] {
                    if (button && button->isVisible() && button->isEnabled())
                        button->click();
                });
            },
            Qt::QueuedConnection);
    }

    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        if (match & QAccessible::Label)
            for (QLabel* label : widget()->window()->findChildren<QLabel*>())
                if (label->buddy() == widget() && label->isVisible())
                    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label))
                        found.append({accessible, QAccessible::Label});
        return found;
    }

private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

bool HeldByNotice(const QWidget* window);

// A form is a window, or a dialog with a dialog's frame; its children are what it shows,
// without the patches of colour.
class FormAccessible : public ControlAccessible, public CharacterText {
public:
    explicit FormAccessible(TForm* form)
        : ControlAccessible(form, QAccessible::Window), form_(form)
    {
    }

    // An alert is read by what it says: the text of its labels, one text, which readers take
    // whole, however few its words (a reader may pass over a short label of its own).
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && AnnouncementOf(widget()) == TAnnouncement::Alert)
            return static_cast<CharacterText*>(this);
        return ControlAccessible::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override { return ControlAccessible::text(t); }
    using CharacterText::text;

    QAccessible::Role role() const override
    {
        switch (AnnouncementOf(widget())) {
        case TAnnouncement::Alert:
            return QAccessible::AlertMessage;
        case TAnnouncement::Notice:
            return QAccessible::Notification;
        case TAnnouncement::Window:
            break;
        }
        return form_->BorderStyle == bsDialog ? QAccessible::Dialog : QAccessible::Window;
    }

    // A notice is never where the reader is: the player stays in the window he was in, whose
    // keys the notice only holds back while it is up.
    QAccessible::State state() const override
    {
        QAccessible::State s = ControlAccessible::state();
        if (AnnouncementOf(widget()) == TAnnouncement::Notice)
            s.active = false;
        else if (HeldByNotice(widget()))
            s.active = true;
        return s;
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
    // The alert's text: what the window's shown labels say, in their order, one after the other;
    // a label of a control is read with that control instead, as the focus comes to it.
    QString ReadText() const override
    {
        QStringList said;
        const auto children = Children();
        const auto labelsControl = [&children](const QWidget* widget) {
            return std::any_of(children.begin(), children.end(), [widget](QObject* other) {
                return other->property(labelProperty).value<QPointer<QWidget>>() == widget;
            });
        };
        for (QObject* child : children) {
            const auto* widget = static_cast<QWidget*>(child);
            const auto* label = dynamic_cast<const TLabel*>(TControl::FromWidget(widget));
            if (label && widget->isVisible() && !DrawsLine(*label) && !labelsControl(widget))
                said.push_back(Spoken(label->Caption));
        }
        return said.join(u' ');
    }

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
    if (auto* button = qobject_cast<QAbstractButton*>(widget);
        button && qobject_cast<QMessageBox*>(button->window()) && !TControl::FromWidget(button))
        return new MessageButtonAccessible(button);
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

// The connection on which the platform's bridge serves the accessibility bus.
QDBusConnection Bridge() { return QDBusConnection(QStringLiteral("a11y")); }

QString PathOf(QAccessibleInterface* accessible)
{
    return QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(accessible));
}

// A string argument of a call, as Qt's D-Bus reading decodes it (a leading U+FEFF, which that
// reading takes for a byte-order mark, is gone by then).
QString StringArgument(const QDBusMessage& call, int index) { return call.arguments().value(index).toString(); }

// The first `length` characters of a text; a negative length, or one beyond it, keeps it whole.
QString FirstCharacters(const QString& text, int length)
{
    return length < 0 ? text : text.left(UnitOf(text, length));
}

// The edit box a reader's call is for, by the path the bridge gave it.
EditAccessible* EditAt(const QString& path)
{
    const QString prefix = QStringLiteral("/org/a11y/atspi/accessible/");
    if (!path.startsWith(prefix))
        return nullptr;
    bool number = false;
    const uint id = path.mid(prefix.size()).toUInt(&number);
    QAccessibleInterface* accessible = number ? QAccessible::accessibleInterface(id) : nullptr;
    return accessible && accessible->isValid() ? dynamic_cast<EditAccessible*>(accessible) : nullptr;
}

const QString accessiblePath = QStringLiteral("/org/a11y/atspi/accessible");

// Puts the checks of every call before the bridge, once it serves the bus: it registers itself
// there as the accessibility bus is connected, which may be only once a reader comes.
void AnswerBeforeBridge()
{
    QDBusConnection bridge = Bridge();
    if (!bridge.isConnected())
        return;
    QObject* registered = bridge.objectRegisteredAt(accessiblePath);
    auto* platform = qobject_cast<QDBusVirtualObject*>(registered);
    if (!platform || IsBusChecks(registered))
        return;
    bridge.unregisterObject(accessiblePath);
    QDBusVirtualObject* calls = NewBusChecks(platform);
    if (!bridge.registerVirtualObject(accessiblePath, calls, QDBusConnection::SubPath)) {
        delete calls;
        bridge.registerVirtualObject(accessiblePath, platform, QDBusConnection::SubPath);
    }
}

// The bridge turns accessibility on, then registers itself: the checks go before it once it has.
class BridgeActivation : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            QMetaObject::invokeMethod(qApp, &AnswerBeforeBridge, Qt::QueuedConnection);
    }
};

// Sends an object event on the bus as the bridge sends its own, from the same connection.
void SendObjectEvent(QDBusConnection& bridge, const QString& path, const QString& member, const QString& kind,
                     int detail, const QVariant& data, int detail2 = 0)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), member);
    QDBusArgument application;
    application.beginStructure();
    application << bridge.baseService() << QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"));
    application.endStructure();
    signal << kind << detail << detail2 << QVariant::fromValue(QDBusVariant(data)) << QVariant::fromValue(application);
    bridge.send(signal);
}

// The bridge tells a reader that a name or description changed with the object itself where the
// new text belongs, which a reader cannot speak. The event goes out here instead, as the bridge
// would send it, with the new text.
bool TellTextChanged(QAccessibleEvent* event)
{
    const bool name = event->type() == QAccessible::NameChanged;
    if (!name && event->type() != QAccessible::DescriptionChanged)
        return false;
    QAccessibleInterface* accessible = event->accessibleInterface();
    QDBusConnection bridge = Bridge();
    if (!accessible || !accessible->isValid() || accessible->role() == QAccessible::Application ||
        !bridge.isConnected())
        return false;
    SendObjectEvent(bridge, PathOf(accessible), QStringLiteral("PropertyChange"),
                    name ? QStringLiteral("accessible-name") : QStringLiteral("accessible-description"), 0,
                    accessible->text(name ? QAccessible::Name : QAccessible::Description));
    return true;
}

// What a reader is told of a box's text is what it shows, in characters: each change as the
// text removed and the text put in its place, as they really are (the platform tells what was
// given to the box, before its limit cut it, and in UTF-16 units); nothing while the box is
// hidden; the whole text as it is shown, and as it is hidden that its text went.
class TextWatch : public QObject {
public:
    static constexpr const char* name = "mnemoxTextWatch";

    explicit TextWatch(QLineEdit* line) : QObject(line), line_(line), told_(Seen())
    {
        setObjectName(QLatin1String(name));
        connect(line, &QLineEdit::textChanged, this, [this] { Tell(); });
        connect(line, &QLineEdit::cursorPositionChanged, this, [this] { TellCaret(); });
        connect(line, &QLineEdit::selectionChanged, this, [this] { TellSelection(); });
        line->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            Tell();
        return false;
    }

private:
    QString Seen() const { return line_->isVisible() ? line_->text() : QString(); }

    void Tell()
    {
        const QString seen = Seen();
        if (seen == told_)
            return;
        const QString before = std::exchange(told_, seen);
        qsizetype head = 0;
        while (head < before.size() && head < seen.size() && before.at(head) == seen.at(head))
            ++head;
        if (head > 0 && before.at(head - 1).isHighSurrogate()) // a pair whose low halves differ
            --head;
        qsizetype tail = 0;
        while (tail < before.size() - head && tail < seen.size() - head &&
               before.at(before.size() - 1 - tail) == seen.at(seen.size() - 1 - tail))
            ++tail;
        if (tail > 0 && before.at(before.size() - tail).isLowSurrogate()) // keep pairs whole
            --tail;
        const QString removed = before.mid(head, before.size() - head - tail);
        const QString inserted = seen.mid(head, seen.size() - head - tail);
        QDBusConnection bridge = Bridge();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(line_);
        if (!bridge.isConnected() || !accessible)
            return;
        const int at = CodePointCount(before.left(head));
        // A box that goes hidden tells how much went, not what: its text is hidden now.
        if (!removed.isEmpty())
            SendObjectEvent(bridge, PathOf(accessible), QStringLiteral("TextChanged"), QStringLiteral("delete"), at,
                            line_->isVisible() ? removed : QString(), CodePointCount(removed));
        if (!inserted.isEmpty())
            SendObjectEvent(bridge, PathOf(accessible), QStringLiteral("TextChanged"), QStringLiteral("insert"), at,
                            inserted, CodePointCount(inserted));
    }

    // The caret is told only while the box has the keyboard: a reader takes a caret that moves
    // in a box with the focused state for the focus come there, and then passes over the focus
    // event itself. A box the program empties before the focus reaches it (the answer box, after
    // a click on "Enter Match" and its flash) would never be read; its caret is read with it once
    // the focus comes.
    void TellCaret()
    {
        QDBusConnection bridge = Bridge();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(line_);
        if (!line_->isVisible() || !line_->hasFocus() || !bridge.isConnected() || !accessible)
            return;
        SendObjectEvent(bridge, PathOf(accessible), QStringLiteral("TextCaretMoved"), QString(),
                        CharacterOf(line_->text(), line_->cursorPosition()), 0);
    }

    void TellSelection()
    {
        QDBusConnection bridge = Bridge();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(line_);
        if (!line_->isVisible() || !bridge.isConnected() || !accessible)
            return;
        SendObjectEvent(bridge, PathOf(accessible), QStringLiteral("TextSelectionChanged"), QString(), 0, QString());
    }

    QLineEdit* line_;
    QString told_;
};

void WatchText(QLineEdit* line)
{
    if (!line->findChild<QObject*>(QLatin1String(TextWatch::name), Qt::FindDirectChildrenOnly))
        new TextWatch(line);
}

// The platform's own word on an edit box's text goes no further: the box's watch tells it.
bool ToldByWatch(QAccessibleEvent* event)
{
    switch (event->type()) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
        break;
    default:
        return false;
    }
    QObject* object = event->object();
    return object && object->isWidgetType() &&
           object->findChild<QObject*>(QLatin1String(TextWatch::name), Qt::FindDirectChildrenOnly);
}

bool IsNotice(const QWidget* window) { return window && AnnouncementOf(window) == TAnnouncement::Notice; }

// A notice takes the keyboard while it is up, so the platform makes it the active window and
// the window it holds back inactive, and that one active again once it has gone. A reader would
// announce each of these as a move of the player's: the notice as a window he went to, and the
// window he never left, anew, after it. So none of them is told: the platform's activation
// events reach the windows as the program's own, which the bridge does not tell, and the
// bridge's word on a window's active state goes no further.
class NoticeActivation : public QObject {
public:
    using QObject::QObject;

    // Whether a change of the window's activation stays untold.
    bool Untold(const QWidget* window)
    {
        if (IsNotice(window))
            return true;
        if (!held_ || window != held_)
            return false;
        if (Up() || (gone_.isValid() && gone_.elapsed() < comeBackMs))
            return true;
        held_ = nullptr; // the player was elsewhere meanwhile: coming back is told as always
        return false;
    }

    // The window a notice holds back stays active for a reader.
    bool Holds(const QWidget* window) const
    {
        return held_ && window == held_ && (Up() || (gone_.isValid() && gone_.elapsed() < comeBackMs));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        const QEvent::Type type = event->type();
        if (IsNotice(window) && window->isWindow() && (type == QEvent::Show || type == QEvent::Hide)) {
            if (type == QEvent::Show) {
                // The filters put on the application last see its events first: this one comes
                // before the bridge's, whenever the bridge was started.
                qApp->removeEventFilter(this);
                qApp->installEventFilter(this);
                if (!Up(window))
                    held_ = QApplication::activeWindow();
                gone_.invalidate();
            } else if (!Up(window)) {
                gone_.start();
            }
            return false;
        }
        if ((type != QEvent::WindowActivate && type != QEvent::WindowDeactivate) || !event->spontaneous() ||
            !window->isWindow() || !Untold(window))
            return false;
        QEvent own(type);
        QCoreApplication::sendEvent(window, &own);
        return true;
    }

private:
    // Whether a notice other than except is up.
    static bool Up(const QWidget* except = nullptr)
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(),
                           [except](const QWidget* w) { return w != except && IsNotice(w) && w->isVisible(); });
    }

    static constexpr qint64 comeBackMs = 1000;
    QPointer<QWidget> held_;
    QElapsedTimer gone_;
};

NoticeActivation* Activations()
{
    static QPointer<NoticeActivation> activations;
    if (!activations)
        activations = new NoticeActivation(qApp);
    return activations;
}

bool HeldByNotice(const QWidget* window) { return Activations()->Holds(window); }

// The window whose active state an event tells: a form, or the platform window under it.
QWidget* WindowOf(QObject* object)
{
    if (!object)
        return nullptr;
    if (object->isWidgetType())
        return static_cast<QWidget*>(object)->isWindow() ? static_cast<QWidget*>(object) : nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    auto it = std::find_if(windows.begin(), windows.end(),
                           [object](const QWidget* w) { return w->windowHandle() == object; });
    return it == windows.end() ? nullptr : *it;
}

bool UntoldActivation(QAccessibleEvent* event)
{
    if (event->type() != QAccessible::StateChanged ||
        !static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().active)
        return false;
    QWidget* window = WindowOf(event->object());
    return window && Activations()->Untold(window);
}

QAccessible::UpdateHandler platformUpdate = nullptr;

// The bridge tells that a control shown or hidden is "showing" or not, never that it is
// "visible": a reader that read a control while it was hidden would hold it as invisible once it
// is shown, and pass over it. Its visibility is told beside.
void TellVisible(QAccessibleEvent* event)
{
    const bool shown = event->type() == QAccessible::ObjectShow;
    if (!shown && event->type() != QAccessible::ObjectHide)
        return;
    QAccessibleInterface* accessible = event->accessibleInterface();
    QDBusConnection bridge = Bridge();
    if (!accessible || !accessible->isValid() || accessible->role() == QAccessible::Application ||
        !bridge.isConnected())
        return;
    SendObjectEvent(bridge, PathOf(accessible), QStringLiteral("StateChanged"), QStringLiteral("visible"),
                    shown ? 1 : 0, QVariant(0));
}

void Update(QAccessibleEvent* event)
{
    AnswerBeforeBridge();
    if (TellTextChanged(event) || UntoldActivation(event) || ToldByWatch(event))
        return;
    if (platformUpdate) {
        platformUpdate(event);
    } else {
        // The platform's own way: through the bridge, as if no handler were there.
        QAccessible::installUpdateHandler(nullptr);
        QAccessible::updateAccessibility(event);
        QAccessible::installUpdateHandler(&Update);
    }
    TellVisible(event);
}

} // namespace

std::optional<bool> AnswerTextWrite(const QDBusMessage& call)
{
    const bool moves = call.interface() == QLatin1String("org.a11y.atspi.Text");
    if (call.type() != QDBusMessage::MethodCallMessage ||
        (!moves && call.interface() != QLatin1String("org.a11y.atspi.EditableText")))
        return std::nullopt;
    EditAccessible* edit = EditAt(call.path());
    if (!edit)
        return std::nullopt;
    const QString member = call.member();
    const QList<QVariant> args = call.arguments();
    // The call's arguments, i for an int and s for a string, as its signature says them.
    QString signature;
    for (const QVariant& arg : args)
        signature += arg.metaType() == QMetaType::fromType<int>()       ? u'i'
                     : arg.metaType() == QMetaType::fromType<QString>() ? u's'
                                                                        : u'?';
    if (moves) {
        if (member == QLatin1String("SetCaretOffset") && signature == QLatin1String("i"))
            return edit->MoveCaret(args.at(0).toInt());
        if (member == QLatin1String("SetSelection") && signature == QLatin1String("iii"))
            return edit->Select(args.at(0).toInt(), args.at(1).toInt(), args.at(2).toInt());
        if (member == QLatin1String("AddSelection") && signature == QLatin1String("ii"))
            return edit->selectionCount() == 0 && edit->Select(0, args.at(0).toInt(), args.at(1).toInt()) &&
                   edit->selectionCount() == 1;
        if (member == QLatin1String("RemoveSelection") && signature == QLatin1String("i"))
            return edit->Unselect(args.at(0).toInt());
        return std::nullopt;
    }
    if (member == QLatin1String("InsertText") && signature == QLatin1String("isi")) {
        const int at = args.at(0).toInt();
        return edit->Write(at, at, FirstCharacters(StringArgument(call, 1), args.at(2).toInt()));
    }
    if (member == QLatin1String("DeleteText") && signature == QLatin1String("ii"))
        return edit->Write(args.at(0).toInt(), args.at(1).toInt(), QString());
    if (member == QLatin1String("SetTextContents") && signature == QLatin1String("s"))
        return edit->Write(0, std::numeric_limits<int>::max(), StringArgument(call, 0));
    if (member == QLatin1String("CutText") && signature == QLatin1String("ii")) {
        const int start = args.at(0).toInt();
        const int end = args.at(1).toInt();
        const QString cut = edit->text(start, end);
        if (!edit->Write(start, end, QString()))
            return false;
        QGuiApplication::clipboard()->setText(cut);
        return true;
    }
    if (member == QLatin1String("CopyText") && signature == QLatin1String("ii"))
        return edit->Copy(args.at(0).toInt(), args.at(1).toInt());
    if (member == QLatin1String("PasteText") && signature == QLatin1String("i")) {
        const int at = args.at(0).toInt();
        return edit->Write(at, at, QGuiApplication::clipboard()->text());
    }
    return std::nullopt;
}

void InstallAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&Describe);
        platformUpdate = QAccessible::installUpdateHandler(&Update);
        static BridgeActivation activation;
        QAccessible::installActivationObserver(&activation);
        if (QAccessible::isActive())
            QMetaObject::invokeMethod(qApp, &AnswerBeforeBridge, Qt::QueuedConnection);
        return true;
    }();
    (void)installed;
}

void SetAnnouncement(TForm& form, TAnnouncement announcement)
{
    QWidget* window = form.Widget();
    window->setProperty(announcementProperty, static_cast<int>(announcement));
    if (announcement == TAnnouncement::Notice)
        window->installEventFilter(Activations());
}

void SetAccessibleLabel(TControl& control, TControl& label)
{
    control.Widget()->setProperty(labelProperty, QVariant::fromValue(QPointer<QWidget>(label.Widget())));
}

} // namespace vcl
