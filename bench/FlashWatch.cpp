// How long each flash is on the screen, as the X server sees it: from the first drawing into a
// flash window after it is mapped (the first damage on it) to its unmapping. Watches every
// top-level window of the display; a flash window is one of the flash dialog's client size.
//
//   mnemox_flashwatch COUNT [WIDTH HEIGHT]   (default size 427 x 77)
//
// Prints "ready" once it watches, then "flash N: MS ms" for each flash as it closes, and ends
// after COUNT flashes (or after 120 s without one).

#include "XWatch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Watched {
    int width = 0, height = 0;
    Damage damage = 0;
    bool mapped = false;
    bool drawn = false;
    Clock::time_point firstDrawn;
};

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 20;
    const int flashWidth = argc > 3 ? std::atoi(argv[2]) : 427;
    const int flashHeight = argc > 3 ? std::atoi(argv[3]) : 77;
    int damageEvent = 0;
    Display* display = xwatch::Open(damageEvent);
    if (!display)
        return 2;

    std::map<Window, Watched> windows;
    int flashes = 0;
    const int fd = ConnectionNumber(display);
    while (flashes < count) {
        if (XPending(display) == 0) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 120000) <= 0) {
                std::fprintf(stderr, "no flash for 120 s\n");
                return 1;
            }
        }
        // The time an event is taken is the time it arrived: events are read as they come.
        XEvent event;
        XNextEvent(display, &event);
        const auto now = Clock::now();
        if (event.type == damageEvent + XDamageNotify) {
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            auto it = windows.find(notify.drawable);
            if (it != windows.end() && it->second.mapped && !it->second.drawn) {
                it->second.drawn = true;
                it->second.firstDrawn = now;
            }
            continue;
        }
        switch (event.type) {
        case CreateNotify: {
            Watched& w = windows[event.xcreatewindow.window];
            w.width = event.xcreatewindow.width;
            w.height = event.xcreatewindow.height;
            // Damage reports from creation on, so that no drawing after the mapping is missed.
            w.damage = XDamageCreate(display, event.xcreatewindow.window, XDamageReportRawRectangles);
            XFlush(display);
            break;
        }
        case ConfigureNotify: {
            auto it = windows.find(event.xconfigure.window);
            if (it != windows.end()) {
                it->second.width = event.xconfigure.width;
                it->second.height = event.xconfigure.height;
            }
            break;
        }
        case MapNotify: {
            auto it = windows.find(event.xmap.window);
            if (it != windows.end()) {
                it->second.mapped = true;
                it->second.drawn = false;
            }
            break;
        }
        case UnmapNotify: {
            auto it = windows.find(event.xunmap.window);
            if (it == windows.end() || !it->second.mapped)
                break;
            Watched& w = it->second;
            w.mapped = false;
            if (w.width == flashWidth && w.height == flashHeight && w.drawn) {
                ++flashes;
                std::printf("flash %d: %.3f ms\n", flashes,
                            std::chrono::duration<double, std::milli>(now - w.firstDrawn).count());
                std::fflush(stdout);
            }
            break;
        }
        case DestroyNotify:
            windows.erase(event.xdestroywindow.window);
            break;
        default:
            break;
        }
    }
    XCloseDisplay(display);
    return 0;
}
