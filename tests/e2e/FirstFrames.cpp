// The first frame of each showing of the program's windows, as the X server sees it: read at the
// first damage after the window is mapped, and again once it has settled (nothing drawn into it
// for SETTLE_MS); the two are compared.
//
//   mnemox_firstframes [SETTLE_MS]   (default 600)
//
// A window with a blinking caret never settles: it is read again 2 s after its first frame.
//
// Prints "ready" once it watches, then one line per showing of a window whose class is the
// program's:  showing "TITLE" WxH: first frame equals the settled one
//         or  showing "TITLE" WxH: first frame differs from the settled one in N pixels within
//             WxH+X+Y (or: in size)
// Runs until it is ended.

#include "XWatch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned long> pixels;
};

struct Watched {
    Damage damage = 0;
    bool mapped = false;
    bool first = false; // the first frame of this showing has been read
    bool reported = false;
    Image firstFrame;
    Clock::time_point firstDrawn, lastDrawn;
};

bool Read(Display* display, Window window, Image& image)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.width <= 0 || attributes.height <= 0)
        return false;
    XImage* x = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!x)
        return false;
    image.width = attributes.width;
    image.height = attributes.height;
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        for (int px = 0; px < image.width; ++px)
            image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                         static_cast<std::size_t>(px)] = XGetPixel(x, px, y);
    XDestroyImage(x);
    return true;
}

bool Ours(Display* display, Window window, std::string& title)
{
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return false;
    const bool ours = hint.res_name && std::strcmp(hint.res_name, "mnemox") == 0;
    XFree(hint.res_name);
    XFree(hint.res_class);
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return ours;
}

void Report(Display* display, Window window, Watched& w)
{
    w.reported = true;
    std::string title;
    if (!Ours(display, window, title))
        return;
    Image settled;
    if (!Read(display, window, settled))
        return;
    if (settled.width != w.firstFrame.width || settled.height != w.firstFrame.height) {
        std::printf("showing \"%s\" %dx%d: first frame differs from the settled one in size (first %dx%d)\n",
                    title.c_str(), settled.width, settled.height, w.firstFrame.width, w.firstFrame.height);
    } else {
        long differing = 0;
        int left = settled.width, top = settled.height, right = -1, bottom = -1;
        for (int y = 0; y < settled.height; ++y) {
            for (int x = 0; x < settled.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(settled.width) +
                                      static_cast<std::size_t>(x);
                if (settled.pixels[i] == w.firstFrame.pixels[i])
                    continue;
                ++differing;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
        if (differing == 0)
            std::printf("showing \"%s\" %dx%d: first frame equals the settled one\n", title.c_str(), settled.width,
                        settled.height);
        else
            std::printf("showing \"%s\" %dx%d: first frame differs from the settled one in %ld pixels within "
                        "%dx%d+%d+%d\n",
                        title.c_str(), settled.width, settled.height, differing, right - left + 1, bottom - top + 1,
                        left, top);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const int settleMs = argc > 1 ? std::atoi(argv[1]) : 600;
    int damageEvent = 0;
    Display* display = xwatch::Open(damageEvent);
    if (!display)
        return 2;

    std::map<Window, Watched> windows;
    const int fd = ConnectionNumber(display);
    for (;;) {
        if (XPending(display) == 0) {
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 50);
            const auto now = Clock::now();
            for (auto& [window, w] : windows) {
                if (w.mapped && w.first && !w.reported &&
                    (now - w.lastDrawn > std::chrono::milliseconds(settleMs) ||
                     now - w.firstDrawn > std::chrono::milliseconds(2000)))
                    Report(display, window, w);
            }
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == damageEvent + XDamageNotify) {
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            XDamageSubtract(display, notify.damage, None, None);
            auto it = windows.find(notify.drawable);
            if (it == windows.end() || !it->second.mapped)
                continue;
            Watched& w = it->second;
            if (!w.first) {
                w.first = Read(display, notify.drawable, w.firstFrame);
                w.firstDrawn = Clock::now();
            }
            w.lastDrawn = Clock::now();
            continue;
        }
        switch (event.type) {
        case CreateNotify: {
            // The program's windows are made at the root; a window manager may put them in a frame
            // later, so each is watched itself.
            const Window window = event.xcreatewindow.window;
            Watched& w = windows[window];
            XSelectInput(display, window, StructureNotifyMask);
            w.damage = XDamageCreate(display, window, XDamageReportNonEmpty);
            XFlush(display);
            break;
        }
        case MapNotify: {
            auto it = windows.find(event.xmap.window);
            if (it != windows.end()) {
                it->second.mapped = true;
                it->second.first = false;
                it->second.reported = false;
            }
            break;
        }
        case UnmapNotify: {
            auto it = windows.find(event.xunmap.window);
            if (it != windows.end())
                it->second.mapped = false;
            break;
        }
        case DestroyNotify:
            windows.erase(event.xdestroywindow.window);
            break;
        default:
            break;
        }
    }
}
