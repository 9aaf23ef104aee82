// The keys a form owns: its tab order, its default button, its access keys and Alt+F4; the
// arrows go to the radio button that has the focus.

#include "Form.h"

#include "EventLoop.h"
#include "Button.h"
#include "Edit.h"
#include "Memo.h"
#include "RadioButton.h"

#include <QKeyEvent>
#include <QWidget>

namespace vcl {

namespace {

int usedKey = 0; // the key that has clicked a button through its access key, until released

// Alt+F4 is the system menu's Close, in every window: a form decides (FormKey); another window of
// the program's, the message box, closes.
bool ClosesOtherWindow(const QKeyEvent& key, QWidget* window)
{
    if (key.type() != QEvent::KeyPress || key.key() != Qt::Key_F4 || !(key.modifiers() & Qt::AltModifier))
        return false;
    if (window->windowType() != Qt::Dialog && window->windowType() != Qt::Window)
        return false;
    window->close();
    return true;
}

// Each key press goes to the form it is pressed in, which owns its keys, once the repeats and the
// release of a key that has clicked a button through its access key are used up.
class KeyFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        // Each press is seen once: at its window's focus widget, or at the window when none has
        // it (also before the window system has told of the window's activation).
        QWidget* focus = widget->window()->focusWidget();
        if (focus ? widget != focus : !widget->isWindow())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (TForm::UsedUp(*key))
            return true;
        TForm* form = TForm::FromWindow(widget->window());
        if (!form)
            return ClosesOtherWindow(*key, widget->window());
        return event->type() == QEvent::KeyPress && form->FormKey(*key);
    }
};

} // namespace

std::unique_ptr<QObject> NewFormKeyFilter() { return std::make_unique<KeyFilter>(); }

bool TForm::UsedUp(const QKeyEvent& key)
{
    if (usedKey == 0 || key.key() != usedKey)
        return false;
    // A new press of the key: it was let go where the program did not see it (in another
    // program's window), and this press is the player's own.
    if (key.type() == QEvent::KeyPress && !key.isAutoRepeat()) {
        usedKey = 0;
        return false;
    }
    if (key.type() == QEvent::KeyRelease && !key.isAutoRepeat())
        usedKey = 0;
    return true;
}

bool TForm::FormKey(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods =
        key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    TWinControl* active = ActiveControl();
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!plain)
            return false;
        SelectNext(active, key.key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (!plain)
            return false;
        if (key.isAutoRepeat())
            return true; // a held key presses a button once
        if (auto* edit = dynamic_cast<TEdit*>(active); edit && edit->Composing())
            return false; // confirms the input method's text
        if (dynamic_cast<TMemo*>(active))
            return false;
        TButton* button = dynamic_cast<TButton*>(active);
        if (!button)
            button = DefaultButton();
        if (button)
            RunHandler([button] { button->Click(); });
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        auto* radio = dynamic_cast<TRadioButton*>(active);
        return radio && plain && radio->ArrowKey(key.key());
    }
    case Qt::Key_F4:
        if (mods != Qt::AltModifier)
            return false;
        RunHandler([this] { Close(); });
        return true;
    default:
        break;
    }
    const int code = key.key();
    const bool letterOrDigit = (code >= Qt::Key_A && code <= Qt::Key_Z) || (code >= Qt::Key_0 && code <= Qt::Key_9);
    if (!letterOrDigit || (mods & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    // With Alt from anywhere, or alone while a button has the focus; Shift changes nothing.
    const bool withAlt = (mods & Qt::AltModifier) != 0;
    if (!withAlt && !dynamic_cast<TButton*>(active))
        return false;
    if (key.isAutoRepeat())
        return withAlt; // a held key clicks once
    bool clicked = false;
    const char accessKey = static_cast<char>(code);
    usedKey = code;
    RunHandler([&] { clicked = ClickAccessKey(accessKey); });
    if (!clicked && !withAlt)
        usedKey = 0;
    return clicked || withAlt;
}

} // namespace vcl
