#pragma once
// The program's run, below every window: whether it runs and is ending, its main form, the loop
// that dispatches events, and the running of a handler on behalf of that loop.

#include <functional>
#include <string>

namespace vcl {

class TControl;

// Whether an application exists, and whether its run is ending (every loop returns then).
bool Running();
bool Ending();
// Set by the application: its run begins, ends, or is gone.
void SetRunning(bool running);
void SetEnding(bool ending);

// The application's first form, the window that takes input when no modal one is up.
TControl* MainFormControl();
void SetMainFormControl(TControl* form);

// Waits for and dispatches events until `done` holds or the run is ending.
void RunLoop(const std::function<bool()>& done);

// Runs a handler on behalf of the event loop: what escapes it is shown in the error box, which
// the application provides.
void RunHandler(const std::function<void()>& handler);
void SetErrorBox(std::function<void(const std::string& message)> show);

} // namespace vcl
