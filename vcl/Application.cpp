/*
 * Sets up the window system, the look, the key filter and the input gate in the constructor, and
 * takes them down again in the destructor while the forms can still rely on Qt. In between, the
 * first form adopted becomes the main one, and Run shows it and dispatches events. The Application
 * pointer, the running and ending flags and the error box are shared by the whole process, so the
 * constructor sets them before anything else and the destructor clears them last.
 */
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
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStyleFactory>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace vcl {

TApplication* Application = nullptr;

namespace {

TScreen screenObject;

// QApplication keeps references to these for as long as it lives, so they are static and not
// locals of the constructor.
int argc = 1;
char programName[] = "mnemox";
char* argv[] = {programName, nullptr};

} // namespace

TScreen* const Screen = &screenObject;

int TScreen::GetWidth() const { return Platform().Room().width(); }
int TScreen::GetHeight() const { return Platform().Room().height(); }

TApplication::TApplication() : TComponent(nullptr)
{
    Application = this;
    SetRunning(true);
    SetEnding(false);
    SetErrorBox([this](const std::string& message) { ShowException(message); });
    // An application object that exists already is used but not owned: ownApp_ stays empty, and
    // the destructor leaves that object alone.
    if (!QApplication::instance())
        ownApp_ = std::make_unique<QApplication>(argc, argv);
    Platform().WindowSystemStarted();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    QApplication::setPalette(ClassicPalette());
    QApplication::setFont(MapFont("System", -13, fsNone));
    InstallAccessibility();
    keyboard_ = NewFormKeyFilter();
    qApp->installEventFilter(keyboard_.get());
    inputGate_ = std::make_unique<InputGate>(InputGate::Windows{
        [] { return vcl::InputWindow(); }, GiveActivation, [] { return ModalShowing::Closing(); }});
    screenWatch_ = std::make_unique<QObject>();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QObject::connect(screen, &QScreen::availableGeometryChanged, screenWatch_.get(), &TForm::WorkAreaChanged);
        QObject::connect(screen, &QScreen::geometryChanged, screenWatch_.get(), &TForm::WorkAreaChanged);
    }
}

TApplication::~TApplication()
{
    // The watch goes first, so that no screen change reaches forms being destroyed. The forms go
    // next, while the QApplication their widgets need still exists.
    screenWatch_.reset();
    DestroyComponents();
    SetMainFormControl(nullptr);
    inputGate_.reset();
    qApp->removeEventFilter(keyboard_.get());
    keyboard_.reset();
    // This call does not return, so the steps below it are skipped.
    if (ownApp_ && Platform().EndsBeforeTeardown())
        EndWithoutPlatformTeardown();
    ownApp_.reset();
    SetErrorBox(nullptr);
    SetRunning(false);
    Application = nullptr;
}

// Where the toolkit's teardown of its window system connection can hang (Quirks.cpp): once the
// windows are gone and the window system has been sent their destruction, the process ends
// here; the window system frees what was left of the connection.
void TApplication::EndWithoutPlatformTeardown()
{
    // Pending events are handled without the player's input, which has no windows left to go to.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // _Exit writes out no stdio buffers, so they are flushed by hand.
    std::fflush(nullptr);
    std::_Exit(0);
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
    if (MainForm)
        return;
    MainForm = form;
    SetMainFormControl(form);
}

void TApplication::Run()
{
    if (!MainForm)
        return;
    // Showing the form goes through RunHandler, so what escapes it is reported like any handler's
    // error.
    RunHandler([this] { MainForm->Visible = true; });
    RunLoop([] { return false; });
}

void TApplication::ShowException(const std::string& message)
{
    std::string text = message;
    // "Disk full" becomes "Disk full."; a text that ends in a full stop stays as it is, and an
    // empty one becomes a lone stop.
    if (text.empty() || text.back() != '.')
        text += '.';
    ShowMessageBox(text, title_, MessageIcon::Stop);
}

} // namespace vcl
