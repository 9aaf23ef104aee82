#include "Application.h"

#include "Text.h"

#include "ClassicPalette.h"

#include "Accessible.h"
#include "Button.h"
#include "Dialogs.h"
#include "Edit.h"
#include "FontMap.h"
#include "InputGate.h"
#include "Memo.h"
#include "Platform.h"
#include "RadioButton.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPalette>
#include <QPixmap>
#include <QStyleFactory>
#include <QWindow>
#include <QWidget>

#include <algorithm>

#include <exception>

namespace vcl {

TApplication* Application = nullptr;

namespace {

TScreen screenObject;

int argc = 1;
char programName[] = "mnemox";
char* argv[] = {programName, nullptr};

} // namespace

TScreen* const Screen = &screenObject;

int TScreen::GetWidth() const { return Platform().ScreenWidth(); }
int TScreen::GetHeight() const { return Platform().ScreenHeight(); }

// The keyboard of every form: Tab and Shift+Tab over the tab stops, Enter for the focused or
// the default button, the arrow keys among radio buttons, access keys, and Alt+F4 for the
// system menu's Close.
class KeyboardFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        QWidget* focus = QApplication::focusWidget();
        // Each press is seen once: at the focus widget, or at the window when none has it.
        if (focus ? widget != focus : !widget->isWindow())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (SwallowedRepeat(*key))
            return true;
        if (event->type() != QEvent::KeyPress)
            return false;
        if (TForm* form = TForm::FromWindow(widget->window()))
            return FormKey(*form, *key);
        return OtherWindowKey(*widget->window(), *key);
    }

private:
    // A key that clicked a button through its access key is used up: its auto-repeats and its
    // release go nowhere, whichever window has the focus by then.
    bool SwallowedRepeat(const QKeyEvent& key)
    {
        if (usedKey_ == 0 || key.key() != usedKey_)
            return false;
        if (key.type() == QEvent::KeyRelease && !key.isAutoRepeat())
            usedKey_ = 0;
        return key.type() == QEvent::KeyRelease || key.isAutoRepeat();
    }

    bool FormKey(TForm& form, const QKeyEvent& key)
    {
        const Qt::KeyboardModifiers mods =
            key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        TWinControl* active = form.ActiveControl();
        switch (key.key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (!plain)
                return false;
            form.SelectNext(active, key.key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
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
                button = form.DefaultButton();
            if (button)
                Application->Dispatch([button] { button->Click(); });
            return true;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right: {
            auto* radio = dynamic_cast<TRadioButton*>(active);
            if (!radio || !plain)
                return false;
            const bool forward = key.key() == Qt::Key_Down || key.key() == Qt::Key_Right;
            Application->Dispatch([radio, forward] { radio->SelectNeighbour(forward); });
            return true;
        }
        case Qt::Key_F4:
            if (mods != Qt::AltModifier)
                return false;
            Application->Dispatch([&form] { form.Close(); });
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
        usedKey_ = code;
        Application->Dispatch([&] { clicked = form.ClickAccessKey(accessKey); });
        if (!clicked && !withAlt)
            usedKey_ = 0;
        return clicked || withAlt;
    }

    // Message and error boxes: Alt+F4 is their system menu's Close too.
    static bool OtherWindowKey(QWidget& window, const QKeyEvent& key)
    {
        if (key.key() == Qt::Key_F4 && (key.modifiers() & Qt::AltModifier)) {
            window.close();
            return true;
        }
        return false;
    }

    int usedKey_ = 0;
};

TApplication::TApplication() : TComponent(nullptr)
{
    Application = this;
    if (!QApplication::instance())
        ownApp_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    QApplication::setPalette(ClassicPalette());
    QApplication::setFont(MapFont("System", -13, fsNone));
    InstallAccessibility();
    keyboard_ = std::make_unique<KeyboardFilter>();
    qApp->installEventFilter(keyboard_.get());
    inputGate_ = std::make_unique<InputGate>([this] { return InputWindow(); });
}

TApplication::~TApplication()
{
    DestroyComponents();
    inputGate_.reset();
    qApp->removeEventFilter(keyboard_.get());
    keyboard_.reset();
    ownApp_.reset();
    Application = nullptr;
}

void TApplication::SetTitle(std::string title)
{
    title_ = std::move(title);
    QCoreApplication::setApplicationName(ToQString(title_));
}

void TApplication::SetIconXpm(std::initializer_list<const char* const*> renderings)
{
    QIcon icon;
    for (const char* const* xpm : renderings)
        icon.addPixmap(QPixmap(xpm));
    QApplication::setWindowIcon(icon);
}

void TApplication::SetDesktopEntry(const std::string& name)
{
    QGuiApplication::setDesktopFileName(ToQString(name));
}

void TApplication::Adopt(TForm* form)
{
    if (!MainForm)
        MainForm = form;
}

void TApplication::Run()
{
    if (!MainForm)
        return;
    Dispatch([this] { MainForm->Visible = true; });
    RunLoop([] { return false; });
}

void TApplication::Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("Unknown error");
    }
}

void TApplication::ShowException(const std::string& message)
{
    std::string text = message;
    if (text.empty() || text.back() != '.')
        text += '.';
    ShowMessageBox(text, title_, MessageIcon::Stop);
}

void TApplication::RunLoop(const std::function<bool()>& done)
{
    // A modal loop: the input that comes once it is done waits for the loop it returns to.
    struct ModalLoop {
        InputGate* gate;
        ~ModalLoop()
        {
            if (gate)
                gate->LeaveLoop();
        }
    } loop{modal_.empty() ? nullptr : inputGate_.get()};
    if (loop.gate)
        loop.gate->EnterLoop(done);
    while (!Terminated && !done())
        Platform().WaitForEvents();
}

void TApplication::PushModal(QWidget* window) { modal_.push_back(window); }

void TApplication::PopModal(QWidget* window)
{
    auto it = std::find(modal_.begin(), modal_.end(), window);
    if (it != modal_.end())
        modal_.erase(it);
}

QWidget* TApplication::InputWindow() const
{
    if (!modal_.empty())
        return modal_.back();
    return MainForm && MainForm->Visible ? MainForm->Widget() : nullptr;
}

void TApplication::Reactivate(QWidget* window)
{
    if (!window || !window->isVisible())
        return;
    window->activateWindow();
    if (TForm* form = TForm::FromWindow(window); form && !form->ActiveControl())
        form->SelectFirst();
}

} // namespace vcl
