#pragma once
// TApplication: the program's windows and its event loop, the top of the window layer that puts
// the rest together. TScreen: the screen's size.

#include "Controls.h"
#include "EventLoop.h"
#include "Form.h"
#include "Modal.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

class QApplication;
class QObject;

namespace vcl {

class InputGate;

class TApplication : public TComponent {
public:
    // Brings up the window system when the process has not done so yet.
    TApplication();
    ~TApplication() override;

    std::string GetTitle() const { return title_; }
    void SetTitle(std::string title);
    VCL_PROPERTY(std::string, TApplication, Title);

    // The icon of the application and of every window: its renderings at their sizes, as XPM
    // texts, so that a desktop takes the one drawn for the size it shows.
    void SetIconXpm(std::initializer_list<const char* const*> renderings);
    // The name of the program's desktop entry, by which a desktop matches its windows.
    void SetDesktopEntry(const std::string& name);

    // The first form created.
    TForm* MainForm = nullptr;
    // Whether the run is ending: Terminate has been called, or the main form closed.
    bool GetTerminated() const { return Ending(); }
    VCL_READONLY(bool, TApplication, Terminated);

    // Creates a form of class T into `reference`: the reference is set first, the form's
    // constructor then lays out its components, and OnCreate runs last.
    template <class T>
    void CreateForm(T*& reference);

    // Shows the main form and dispatches events until it is closed.
    void Run();
    // Ends Run and every modal loop.
    void Terminate() { SetEnding(true); }

    // The error box, which shows what escapes a handler (RunHandler): the text followed by a
    // full stop, captioned with Title, with a stop icon.
    void ShowException(const std::string& message);

    // The windows shown modally, innermost last (Modal.h).
    std::vector<QWidget*> ModalWindows() const { return vcl::ModalWindows(); }
    // The window that takes the player's input: the innermost modal one, else the main form's.
    QWidget* InputWindow() const { return vcl::InputWindow(); }

private:
    void Adopt(TForm* form);
    [[noreturn]] void EndWithoutPlatformTeardown();

    std::unique_ptr<QApplication> ownApp_;
    std::unique_ptr<QObject> keyboard_;
    std::unique_ptr<QObject> screenWatch_;
    std::unique_ptr<InputGate> inputGate_;
    std::string title_;
};

// The process-wide application, set while a TApplication exists.
extern TApplication* Application;

template <class T>
void TApplication::CreateForm(T*& reference)
{
    void* memory = ::operator new(sizeof(T));
    reference = static_cast<T*>(memory);
    T* form = nullptr;
    try {
        form = new (memory) T(this);
    } catch (...) {
        reference = nullptr;
        ::operator delete(memory);
        throw;
    }
    reference = form;
    Adopt(form);
    form->DoCreate();
}

class TScreen {
public:
    int GetWidth() const;
    int GetHeight() const;
    // Read afresh at each use.
    VCL_READONLY(int, TScreen, Width);
    VCL_READONLY(int, TScreen, Height);
};

extern TScreen* const Screen;

} // namespace vcl
