#include "Timer.h"

#include "Application.h"
#include "InputWatch.h"
#include "Platform.h"

#include <QWidget>

namespace vcl {

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer()
{
    if (frameForm_)
        frameForm_->ForgetFirstFrame(this);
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
        if (inputWatch_)
            inputWatch_->Stop();
    }
    if (frameForm_) {
        frameForm_->ForgetFirstFrame(this);
        frameForm_ = nullptr;
    }
    if (!enabled_ || interval_ <= 0)
        return;
    handle_ = Platform().StartTimer(interval_, [this] { Application->Dispatch([this] { Tick(); }); });
    if (handle_ == 0) {
        enabled_ = false;
        throw EOutOfResources("Not enough timers available");
    }
    if (auto* owner = dynamic_cast<TForm*>(Owner()); owner && owner->AwaitsFirstFrame()) {
        frameForm_ = owner;
        owner->AtFirstFrame(this, [this] {
            frameForm_ = nullptr;
            UpdateTimer();
        });
    }
    auto* form = dynamic_cast<TControl*>(Owner());
    if (runsBeforeInput_ && form) {
        if (!inputWatch_) {
            inputWatch_ = std::make_unique<InputWatch>(form->Widget()->window(), [this] {
                if (handle_ != 0)
                    Application->Dispatch([this] { Tick(); });
            });
        }
        inputWatch_->Start();
    }
}

void TTimer::Tick()
{
    if (inputWatch_)
        inputWatch_->Stop();
    if (OnTimer)
        OnTimer(this);
}

} // namespace vcl
