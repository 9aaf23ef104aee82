#include "Timer.h"

#include "Application.h"
#include "Platform.h"

namespace vcl {

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer()
{
    if (handle_ != 0)
        Platform().StopTimer(handle_);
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
    }
    if (!enabled_ || interval_ <= 0)
        return;
    handle_ = Platform().StartTimer(interval_, [this] { Application->Dispatch([this] { Tick(); }); });
    if (handle_ == 0) {
        enabled_ = false;
        throw EOutOfResources("Not enough timers available");
    }
}

void TTimer::Tick()
{
    if (OnTimer)
        OnTimer(this);
}

} // namespace vcl
