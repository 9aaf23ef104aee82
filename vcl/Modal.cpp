#include "Modal.h"

#include "Controls.h"
#include "EventLoop.h"
#include "InputGate.h"
#include "Placement.h"
#include "Platform.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace vcl {

const QEvent::Type ActivationEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

namespace {

// How long a compositor has to hand the keyboard to a window that asked for it, in milliseconds.
constexpr int KeyboardWait = 250;

// The showings under way, innermost last.
std::vector<ModalShowing*> showings;

// Whether the modal window is the innermost one.
bool Innermost(const QWidget* modal) { return !showings.empty() && showings.back()->Window() == modal; }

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
    if (!Platform().KeyboardMayStayOnActivation())
        return;
    Platform().After(KeyboardWait, modal, [modal] {
        if (!modal || !modal->isVisible() || !Innermost(modal))
            return;
        if (QGuiApplication::focusWindow() && BelongsTo(QGuiApplication::focusWindow(), modal))
            return;
        modal->hide();
        modal->show();
    });
}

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
        if (!gate || !Running() || Ending() || InputActive())
            return;
        new InputUntilActive(*gate, InputWindow());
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
            if (!Running() || InputActive() || InputWindow() != window_)
                Release();
        });
        Platform().After(ActivationWait, this, [this] { Release(); });
    }

    // Whether the window that takes input is the active one (or a window of its own is). A
    // modal window just hidden may still be the active one until the desktop has moved the
    // keyboard on: it is not the window that takes input, though it belongs to it.
    static bool InputActive()
    {
        QWidget* input = InputWindow();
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

std::vector<QWidget*> ModalWindows()
{
    std::vector<QWidget*> windows;
    for (const ModalShowing* showing : showings)
        windows.push_back(showing->Window());
    return windows;
}

QWidget* InputWindow()
{
    if (!showings.empty())
        return showings.back()->Window();
    const TControl* mainForm = MainFormControl();
    return mainForm && mainForm->Visible ? mainForm->Widget() : nullptr;
}

void GiveActivation(QWidget* window)
{
    if (!window || !window->isVisible())
        return;
    if (window->isMinimized())
        window->showNormal();
    // Where each request costs a round trip, a window that has the keyboard already is not asked
    // for again: every desktop of that kind hands the keyboard back to the window below a dialog
    // that closes.
    const QWindow* focus = QGuiApplication::focusWindow();
    if (!Platform().ActivationAskedOnce() || !focus || !BelongsTo(focus, window)) {
        window->raise();
        window->activateWindow();
    }
    QEvent activation(ActivationEvent);
    QCoreApplication::sendEvent(window, &activation);
}

bool ModalShowing::Closing()
{
    const auto innermost = std::find_if(showings.rbegin(), showings.rend(), [](const ModalShowing* s) { return s->looping_; });
    return innermost != showings.rend() && (*innermost)->ended_;
}

void ModalShowing::Run()
{
    QWidget* window = window_;
    const QPointer<QWidget> parent = InputWindow();
    window->setWindowModality(Qt::ApplicationModal);
    // The showing asks for the activation itself, once; Qt's own request at the showing (Qt 6.8
    // makes one) would be a second.
    if (Platform().ActivationAskedOnce())
        window->setAttribute(Qt::WA_ShowWithoutActivating);
    SetParentWindow(window, parent);
    place(Platform().FrameOf(parent));
    showings.push_back(this);

    // A window that the modal one blocks has been activated, by a click on it most often: the
    // modal window comes to the front with the keyboard instead, once the desktop is done.
    const QPointer<QWidget> modal = window;
    const QMetaObject::Connection blocked =
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, window, [modal](QWindow* focus) {
            if (!focus || !modal || !Innermost(modal))
                return;
            if (BelongsTo(focus, modal))
                return;
            QMetaObject::invokeMethod(
                modal, [modal] {
                    if (modal && Innermost(modal))
                        BringForward(modal);
                },
                Qt::QueuedConnection);
        });

    struct Ending {
        ModalShowing& showing;
        const QPointer<QWidget>& parent;
        const QMetaObject::Connection& blocked;
        ~Ending()
        {
            QObject::disconnect(blocked);
            showing.hide();
            std::erase(showings, &showing);
            showing.window_->setWindowModality(Qt::NonModal);
            GiveActivation(parent);
            InputUntilActive::Begin();
        }
    } ending{*this, parent, blocked};

    show();
    InputUntilActive::Begin();
    // While the loop runs the gate asks it whether the showing is closing; what waits goes on in
    // the loop that runs now, as it begins and as it returns.
    struct Loop {
        bool& looping;
        ~Loop()
        {
            looping = false;
            if (InputGate* gate = InputGate::Instance())
                gate->LoopChanged();
        }
    } loop{looping_};
    looping_ = true;
    if (InputGate* gate = InputGate::Instance())
        gate->LoopChanged();
    RunLoop([this] { return ended_; });
}

} // namespace vcl
