#include "Modal.h"

#include "Application.h"
#include "Form.h"
#include "InputGate.h"
#include "Platform.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace vcl {

QRect FitIn(const QRect& client, const QMargins& frame, const QRect& workArea, bool fixedSize)
{
    if (workArea.isEmpty())
        return client;
    // The caption bar and the system menu stay on the screen: a frame past the left or top edge
    // is moved in. Past the right or bottom edge, a window that can be resized is cut there, so
    // that its controls keep their places; a fixed-size one is moved in as far as it can be.
    const int right = workArea.x() + workArea.width() - frame.right();
    const int bottom = workArea.y() + workArea.height() - frame.bottom();
    int x = std::max(client.x(), workArea.x() + frame.left());
    int y = std::max(client.y(), workArea.y() + frame.top());
    int width = client.width();
    int height = client.height();
    if (fixedSize) {
        x = std::max(std::min(x, right - width), workArea.x() + frame.left());
        y = std::max(std::min(y, bottom - height), workArea.y() + frame.top());
    } else {
        width = std::max(1, std::min(width, right - x));
        height = std::max(1, std::min(height, bottom - y));
    }
    return QRect(x, y, width, height);
}

namespace {

// How long a compositor has to hand the keyboard to a window that asked for it, in milliseconds.
constexpr int KeyboardWait = 250;
// How long a window manager has to activate a window just shown before it is drawn anyway: a
// busy one may take some hundreds of milliseconds.
constexpr int ActivationWait = 1000;

// Whether the platform window is the widget's window or one that belongs to it (a menu of its own).
bool BelongsTo(const QWindow* window, const QWidget* widget)
{
    const QWindow* own = widget->windowHandle();
    for (const QWindow* w = window; w; w = w->transientParent()) {
        if (w == own)
            return true;
    }
    return false;
}

// Tells the desktop which window the modal one belongs to: it keeps it above that window.
void SetParentWindow(QWidget* window, QWidget* parent)
{
    window->winId(); // the platform window, created hidden
    if (QWindow* handle = window->windowHandle())
        handle->setTransientParent(parent ? parent->windowHandle() : nullptr);
}

// A window that the modal one blocks has been activated: the modal window is brought forward and
// given the keyboard. A Wayland compositor may keep the keyboard where it is (its answer to a
// window asking for the activation can be "urgent" only); a window shown anew is given the
// keyboard as any new window is, so the modal one is shown anew when the keyboard has not come.
void BringForward(const QPointer<QWidget>& modal)
{
    GiveActivation(modal);
    if (QGuiApplication::platformName() != QStringLiteral("wayland"))
        return;
    QTimer::singleShot(KeyboardWait, modal, [modal] {
        if (!modal || !modal->isVisible() || Application->ModalWindows().empty() ||
            Application->ModalWindows().back() != modal)
            return;
        if (QGuiApplication::focusWindow() && BelongsTo(QGuiApplication::focusWindow(), modal))
            return;
        modal->hide();
        modal->show();
    });
}

// Holds a window's drawing until it is active.
class UntilActive : public QObject {
public:
    explicit UntilActive(QWidget* window) : QObject(window), window_(window)
    {
        window->setUpdatesEnabled(false);
        window->installEventFilter(this);
        QTimer::singleShot(ActivationWait, this, [this] { Release(); });
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Hide)
            Release();
        return false;
    }

private:
    void Release()
    {
        if (released_)
            return;
        released_ = true;
        window_->removeEventFilter(this);
        window_->setUpdatesEnabled(true);
        deleteLater();
    }

    QWidget* window_;
    bool released_ = false;
};

// Holds the player's input from the moment the program has asked for a window's activation
// until the desktop has given it: the window that takes input is active, with its focused
// control (its activation gives the first tab stop the focus), and mapped at its place. Input
// that the window system queued before it, addressed to the window that had the keyboard or
// lay under the pointer then, then goes where it would have gone had the player waited: keys to
// the focused control of the window that takes input, clicks and the wheel to what is under the
// pointer by then. A desktop that does not activate the window within ActivationWait lets the
// input go on as it is: that is before any modal window shown can have gone by itself (a flash
// is up for longer, from its first frame on), so that what is typed while it is up goes to it.
class InputUntilActive : public QObject {
public:
    static void Begin()
    {
        InputGate* gate = InputGate::Instance();
        if (!gate || !Application || Application->Terminated || InputActive())
            return;
        new InputUntilActive(*gate, Application->InputWindow());
    }

    ~InputUntilActive() override
    {
        if (InputGate* gate = InputGate::Instance())
            gate->LetGo(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            Release();
        return false;
    }

private:
    InputUntilActive(InputGate& gate, QWidget* window) : QObject(window), window_(window)
    {
        gate.Hold(this);
        window->installEventFilter(this);
        // The desktop has activated a window of the program: the one that takes input, or
        // another (a modal window that a handler has opened since).
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
            if (!Application || InputActive() || Application->InputWindow() != window_)
                Release();
        });
        QTimer::singleShot(ActivationWait, this, [this] { Release(); });
    }

    // Whether the window that takes input is the active one (or a window of its own is). A
    // modal window just hidden may still be the active one until the desktop has moved the
    // keyboard on: it is not the window that takes input, though it belongs to it.
    static bool InputActive()
    {
        QWidget* input = Application->InputWindow();
        const QWindow* focus = QGuiApplication::focusWindow();
        return !input || !input->isVisible() || (focus && focus->isVisible() && BelongsTo(focus, input));
    }

    void Release()
    {
        if (released_)
            return;
        released_ = true;
        window_->removeEventFilter(this);
        if (InputGate* gate = InputGate::Instance())
            gate->LetGo(this);
        deleteLater();
    }

    QWidget* window_;
    bool released_ = false;
};

} // namespace

void DrawOnceActive(QWidget* window)
{
    if (QGuiApplication::platformName() == QStringLiteral("xcb") && window->updatesEnabled())
        new UntilActive(window);
}

void GiveActivation(QWidget* window)
{
    if (!window || !window->isVisible())
        return;
    if (window->isMinimized())
        window->showNormal();
    // On Wayland a window that has the keyboard already is not asked for again: each request is
    // a round trip whose answer may come when another window has the keyboard, which the
    // compositor then takes for a window wanting attention. Every compositor hands the keyboard
    // back to the window below a dialog that closes. On X11 the request is made whatever Qt
    // believes: with no window manager, or one that leaves the focus where it was, the window
    // that had the keyboard is gone and nothing else would give it back.
    const QWindow* focus = QGuiApplication::focusWindow();
    if (QGuiApplication::platformName() != QStringLiteral("wayland") || !focus || !BelongsTo(focus, window)) {
        window->raise();
        window->activateWindow();
    }
    if (TForm* form = TForm::FromWindow(window))
        form->Activate(false);
}

void RunModal(const ModalShowing& showing)
{
    QWidget* window = showing.window;
    const QPointer<QWidget> parent = Application->InputWindow();
    window->setWindowModality(Qt::ApplicationModal);
    // The showing asks for the activation itself, once; on Wayland Qt's own request at the
    // showing (Qt 6.8 makes one) would be a second.
    if (QGuiApplication::platformName() == QStringLiteral("wayland"))
        window->setAttribute(Qt::WA_ShowWithoutActivating);
    SetParentWindow(window, parent);
    showing.place(Platform().FrameOf(parent));
    Application->PushModal(window);

    // A window that the modal one blocks has been activated, by a click on it most often: the
    // modal window comes to the front with the keyboard instead, once the desktop is done.
    const QPointer<QWidget> modal = window;
    const QMetaObject::Connection blocked =
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, window, [modal](QWindow* focus) {
            if (!focus || !modal || Application->ModalWindows().empty() || Application->ModalWindows().back() != modal)
                return;
            if (BelongsTo(focus, modal))
                return;
            QMetaObject::invokeMethod(
                modal, [modal] {
                    if (modal && !Application->ModalWindows().empty() && Application->ModalWindows().back() == modal)
                        BringForward(modal);
                },
                Qt::QueuedConnection);
        });

    struct Ending {
        const ModalShowing& showing;
        const QPointer<QWidget>& parent;
        const QMetaObject::Connection& blocked;
        ~Ending()
        {
            QObject::disconnect(blocked);
            showing.hide();
            Application->PopModal(showing.window);
            showing.window->setWindowModality(Qt::NonModal);
            GiveActivation(parent);
            InputUntilActive::Begin();
        }
    } ending{showing, parent, blocked};

    showing.show();
    InputUntilActive::Begin();
    Application->RunLoop(showing.done);
}

} // namespace vcl
