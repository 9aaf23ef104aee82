/*
 * Keeps one platform timer in step with Enabled and Interval. A change to either goes through
 * UpdateTimer, which first withdraws the old countdown, its hold on input and its first-frame
 * request, then starts anew if it may. The platform's callback ends in Tick.
 */
#include "Timer.h"

#include "EventLoop.h"
#include "Form.h"
#include "InputGate.h"
#include "Platform.h"

#include <QWidget>

namespace vcl {

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer()
{
    // The callbacks given to the form and to the platform capture this timer, so both are
    // withdrawn before it goes.
    if (frameForm_)
        frameForm_->ForgetFirstFrame(this);
    if (handle_ != 0)
        Platform().StopTimer(handle_);
    if (InputGate* gate = InputGate::Instance())
        gate->LetGo(this);
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    UpdateTimer();
}

void TTimer::SetInterval(int interval)
{
    if (interval_ == interval)
        return;
    interval_ = interval;
    UpdateTimer();
}

void TTimer::UpdateTimer()
{
    if (handle_ != 0) {
        Platform().StopTimer(handle_);
        handle_ = 0;
        if (InputGate* gate = InputGate::Instance())
            gate->LetGo(this);
    }
    if (frameForm_) {
        frameForm_->ForgetFirstFrame(this);
        frameForm_ = nullptr;
    }
    if (!enabled_ || interval_ <= 0)
        return;
    handle_ = Platform().StartTimer(interval_, [this] { RunHandler([this] { Tick(); }); });
    if (handle_ == 0) {
        enabled_ = false;
        throw EOutOfResources("Not enough timers available");
    }
    if (InputGate* gate = InputGate::Instance(); gate && runsBeforeInput_)
        gate->Hold(this);
    if (auto* owner = dynamic_cast<TForm*>(Owner()); owner && owner->AwaitsFirstFrame()) {
        frameForm_ = owner;
        owner->AtFirstFrame(this, [this] {
            // Cleared first, so that UpdateTimer does not withdraw the request that is being
            // carried out; it then replaces the countdown already running with a full one.
            frameForm_ = nullptr;
            UpdateTimer();
        });
    }
}

// Input that waited for the tick goes on after it.
void TTimer::Tick()
{
    // A destructor releases the input, so that it happens even when OnTimer throws.
    struct LetGo {
        TTimer* timer;
        ~LetGo()
        {
            if (InputGate* gate = InputGate::Instance())
                gate->LetGo(timer);
        }
    } letGo{this};
    if (OnTimer)
        OnTimer(this);
}

} // namespace vcl
