// How long the flash lasts in a real window: the game's forms on the real platform, with a
// decorator that passes everything on to vcl::QtPlatform and notes when the flash dialog is
// shown and hidden. The flash is shown as the game shows it (caption, colour, ShowModal), a
// number of times in a row; prints one line per flash and a summary, then the same for a bare
// precise Qt timer of the same interval (what Qt itself gives).
//
//   mnemox_flashbench [COUNT]   (default 20)

#include "Platform.h"
#include "Startup.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"


#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class TimingPlatform : public vcl::PlatformServices {
public:
    // The flash's own countdown is the timer started while the flash is up; its start and its
    // tick split the flash into the time until the countdown starts, the countdown, and the
    // time from the tick until the dialog is hidden.
    int StartTimer(int intervalMs, std::function<void()> onTick) override
    {
        if (shufflemessage && shufflemessage->Visible) {
            started_ = Clock::now();
            auto tick = std::move(onTick);
            onTick = [this, tick] {
                ticked_ = Clock::now();
                tick();
            };
        }
        return real_.StartTimer(intervalMs, std::move(onTick));
    }
    void StopTimer(int handle) override { real_.StopTimer(handle); }
    void WaitForEvents() override { real_.WaitForEvents(); }
    int ScreenWidth() const override { return real_.ScreenWidth(); }
    int ScreenHeight() const override { return real_.ScreenHeight(); }
    void WindowShown(QWidget* window) override
    {
        if (shufflemessage && window == shufflemessage->Widget())
            shown_ = Clock::now();
        real_.WindowShown(window);
    }
    void WindowHidden(QWidget* window) override
    {
        if (shufflemessage && window == shufflemessage->Widget()) {
            const auto hidden = Clock::now();
            durations.push_back(Ms(hidden - shown_));
            toStart.push_back(Ms(started_ - shown_));
            countdown.push_back(Ms(ticked_ - started_));
            toHide.push_back(Ms(hidden - ticked_));
        }
        real_.WindowHidden(window);
    }
    void WindowOnScreen(QWidget* window) override { real_.WindowOnScreen(window); }
    void MessageShown(const std::string& caption, const std::string& text) override { real_.MessageShown(caption, text); }

    std::vector<double> durations, toStart, countdown, toHide;

private:
    static double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

    vcl::QtPlatform real_;
    Clock::time_point shown_, started_, ticked_;
};

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 20;
    vcl::TApplication application;
    TimingPlatform timing;
    vcl::SetPlatform(&timing);
    StartUp();

    // Once the main window is up, the flashes follow one another as in a game.
    QTimer::singleShot(300, [count] {
        const char* const captions[] = {"Shuffling Words", "Correct", "No"};
        const vcl::TColor colours[] = {vcl::clBlue, vcl::clGreen, vcl::clRed};
        for (int i = 0; i < count && !vcl::Application->Terminated; ++i) {
            shufflemessage->Label1->Caption = captions[i % 3];
            shufflemessage->Label1->Color = colours[i % 3];
            shufflemessage->ShowModal();
        }
        vcl::Application->Terminate();
    });
    vcl::Application->Run();
    vcl::SetPlatform(nullptr);

    // The floor: the same interval on a bare precise Qt timer, in a bare event loop.
    std::vector<double> bare;
    for (int i = 0; i < count; ++i) {
        QEventLoop loop;
        const auto start = Clock::now();
        QTimer::singleShot(1200, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
        bare.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }

    double sum = 0, worst = 0, least = 1e9;
    for (std::size_t i = 0; i < timing.durations.size(); ++i) {
        const double d = timing.durations[i];
        std::printf("flash %zu: %.3f ms (countdown started after %.3f ms, ran %.3f ms, hidden %.3f ms after the tick)\n",
                    i + 1, d, timing.toStart[i], timing.countdown[i], timing.toHide[i]);
        sum += d - 1200.0;
        worst = std::max(worst, d - 1200.0);
        least = std::min(least, d - 1200.0);
    }
    const std::size_t n = timing.durations.size();
    if (n == 0)
        return 1;
    double bareSum = 0, bareWorst = -1e9, bareLeast = 1e9;
    for (double d : bare) {
        bareSum += d - 1200.0;
        bareWorst = std::max(bareWorst, d - 1200.0);
        bareLeast = std::min(bareLeast, d - 1200.0);
    }
    std::printf("bare_timer %zu mean_error_ms %.3f worst_error_ms %.3f earliest_error_ms %.3f\n", bare.size(),
                bareSum / static_cast<double>(bare.size()), bareWorst, bareLeast);
    std::printf("flashes %zu mean_error_ms %.3f worst_error_ms %.3f earliest_error_ms %.3f\n", n, sum / static_cast<double>(n),
                worst, least);
    return n == static_cast<std::size_t>(count) ? 0 : 1;
}
