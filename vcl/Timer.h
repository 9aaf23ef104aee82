#pragma once
// TTimer: runs OnTimer every Interval milliseconds while Enabled.

#include "Controls.h"

namespace vcl {

class TForm;

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    // Setting the value it has changes nothing (a running timer is not restarted). Setting it
    // true starts a countdown of Interval; when the system has no timer left it raises
    // EOutOfResources and the timer stays disabled, so that the next try asks again. A countdown
    // begun while its form's showing waits for its first frame counts from when that frame is
    // on the screen.
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    int GetInterval() const { return interval_; }
    void SetInterval(int interval);
    VCL_PROPERTY(bool, TTimer, Enabled);
    VCL_PROPERTY(int, TTimer, Interval);

    // When true, the player's input that comes while a countdown runs waits for its tick: OnTimer
    // runs first, then the input is handled, in its order. For a timer that finishes what a
    // handler began, before the player can act on the half-finished state.
    bool GetRunsBeforeInput() const { return runsBeforeInput_; }
    void SetRunsBeforeInput(bool runs) { runsBeforeInput_ = runs; }
    VCL_PROPERTY(bool, TTimer, RunsBeforeInput);

    TNotifyEvent OnTimer;

    // Whether a countdown is running.
    bool Running() const { return handle_ != 0; }

private:
    void UpdateTimer();
    void Tick();

    bool enabled_ = true;
    int interval_ = 1000;
    int handle_ = 0;
    bool runsBeforeInput_ = false;
    TForm* frameForm_ = nullptr; // the form whose first frame restarts the countdown
};

} // namespace vcl
