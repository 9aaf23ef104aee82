#pragma once
// The program's windows watched from outside, as the X server tells of them: their creation at
// the root, their mapping and their drawing (the DAMAGE extension).

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <cstdio>

namespace xwatch {

// Windows that cannot be watched (input-only ones) or that went before their damage did.
inline int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Opens the display and watches its root for the windows made there; says "ready" on standard
// output once it does. `damageEvent` is the DAMAGE extension's first event. None, with a line on
// standard error, when there is no display or it has no DAMAGE extension.
inline Display* Open(int& damageEvent)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return nullptr;
    }
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        XCloseDisplay(display);
        return nullptr;
    }
    XSetErrorHandler(IgnoreError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    return display;
}

} // namespace xwatch
