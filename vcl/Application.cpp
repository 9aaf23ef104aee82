#include "Application.h"

#include "ClassicPalette.h"

#include "Accessible.h"
#include "Dialogs.h"
#include "FontMap.h"
#include "InputGate.h"
#include "Platform.h"
#include "Text.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QVersionNumber>
#include <QPalette>
#include <QPixmap>
#include <QStyleFactory>
#include <QWindow>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

int TScreen::GetWidth() const { return Platform().Room().width(); }
int TScreen::GetHeight() const { return Platform().Room().height(); }

// Each key press goes to the form it is pressed in, which owns its keys (FormKeys.cpp), once the
// repeats and the release of a key that has clicked a button through its access key are used up.
class KeyboardFilter : public QObject {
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
        TForm* form = event->type() == QEvent::KeyPress ? TForm::FromWindow(widget->window()) : nullptr;
        return form && form->FormKey(*key);
    }
};

namespace {

// Qt's Wayland client before 6.5 asks the compositor to activate the window that has the
// keyboard at every change of the focused control inside it (an activation token, then
// xdg_activation_v1.activate): one request per Tab, per box opened, per flash closed. The request
// is answered after a round trip, by when a dialog may have been mapped and taken the keyboard;
// the compositor then sees an activation asked for a window that no longer has it, and marks it
// urgent. Qt 6.5 dropped this (QTBUG-111377); the program asks for an activation itself where a
// window must come forward (Modal.cpp). Qt made the connection from the application's
// focusObjectChanged to the application itself when its Wayland platform started, which nothing
// else of Qt's or the program's connects so.
void DropActivationOnFocusChange()
{
    if (QLibraryInfo::version() >= QVersionNumber(6, 5) || QGuiApplication::platformName() != QLatin1String("wayland"))
        return;
    QObject::disconnect(qApp, &QGuiApplication::focusObjectChanged, qApp, nullptr);
}

} // namespace

TApplication::TApplication() : TComponent(nullptr)
{
    Application = this;
    if (!QApplication::instance())
        ownApp_ = std::make_unique<QApplication>(argc, argv);
    DropActivationOnFocusChange();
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
    if (ownApp_ && QGuiApplication::platformName() == QLatin1String("wayland"))
        EndWithoutPlatformTeardown();
    ownApp_.reset();
    Application = nullptr;
}

// Qt 6.4's Wayland client can hang for ever while it takes its connection down: a read the main
// thread arms for the connection's event thread just before that thread is stopped is left
// behind by it, and the thread of the frame callbacks, reading at the same moment, then waits for
// that read to finish. (Seen under a busy mutter: the program still there 20 s after Alt+F4, in
// QWaylandDisplay's destructor.) So once the windows are gone and the compositor has been sent
// their destruction, the process ends here; the compositor frees what was left of the connection.
void TApplication::EndWithoutPlatformTeardown()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    std::fflush(nullptr);
    std::_Exit(ExitCode);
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

} // namespace vcl
