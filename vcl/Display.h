#pragma once
// The start of the window system, watched for a display that cannot be reached.

namespace vcl {

// While it lives, the platform's messages are held back. Should the platform give up while the
// application is being made (it cannot reach the display in DISPLAY or WAYLAND_DISPLAY, or no
// display is named at all), the program says so in one line on standard error and ends with
// status 1, instead of aborting with the platform's advice to reinstall. Once the application
// stands, the held messages are written as they would have been, and the platform's messages
// go their usual way again.
class DisplayWatch {
public:
    DisplayWatch();
    ~DisplayWatch();
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;
};

} // namespace vcl
