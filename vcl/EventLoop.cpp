/*
 * Holds the run's state in variables shared by the whole program; RunLoop polls the ending flag,
 * and RunHandler turns exceptions into error box messages.
 */
#include "EventLoop.h"

#include "Platform.h"

#include <exception>
#include <utility>

namespace vcl {

namespace {

bool running = false;
bool ending = false;
TControl* mainForm = nullptr;
std::function<void(const std::string&)> errorBox;

} // namespace

bool Running() { return running; }
bool Ending() { return ending; }
void SetRunning(bool value) { running = value; }
void SetEnding(bool value) { ending = value; }

TControl* MainFormControl() { return mainForm; }
void SetMainFormControl(TControl* form) { mainForm = form; }

void RunLoop(const std::function<bool()>& done)
{
    // Both are tested before each wait, so a loop entered once either holds returns without
    // blocking.
    while (!ending && !done())
        Platform().WaitForEvents();
}

void RunHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        // Calling an empty std::function would throw out of this catch block, so without a box the
        // message is dropped.
        if (errorBox)
            errorBox(e.what());
    } catch (...) {
        if (errorBox)
            errorBox("Unknown error");
    }
}

void SetErrorBox(std::function<void(const std::string& message)> show) { errorBox = std::move(show); }

} // namespace vcl
