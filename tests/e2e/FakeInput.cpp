// A keyboard and a pointer for kwin_wayland, through its fake-input protocol: the test's hands on
// a kwin that has no input devices of its own (its virtual backend). It takes commands on its
// standard input, one a line, and answers each with "ok" once kwin has had it (or "error: ..."):
//
//     key CODE 1|0        a key pressed or released, by its evdev code
//     move X Y            the pointer to that place on the screen
//     button CODE 1|0     a pointer button, by its evdev code (272 is the left one)
//
// It prints "ready" once kwin has let it in.

#include <cstdio>
#include <cstring>
#include <string>

#include <wayland-client.h>

#include "fake-input-client-protocol.h"

namespace {

org_kde_kwin_fake_input* fakeInput = nullptr;

void Global(void* /*data*/, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fakeInput = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}

void GlobalRemove(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}

const wl_registry_listener registryListener = {Global, GlobalRemove};

} // namespace

int main()
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::puts("error: no Wayland display");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!fakeInput) {
        std::puts("error: the compositor offers no fake input (version 4)");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fakeInput, "mnemox e2e test", "plays the game as a player would");
    if (wl_display_roundtrip(display) < 0) {
        std::puts("error: the compositor ended the connection");
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);

    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        char what[16] = {};
        double a = 0, b = 0;
        const int got = std::sscanf(line, "%15s %lf %lf", what, &a, &b);
        const std::string command = what;
        if (got == 3 && command == "key")
            org_kde_kwin_fake_input_keyboard_key(fakeInput, static_cast<uint32_t>(a), static_cast<uint32_t>(b));
        else if (got == 3 && command == "move")
            org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput, wl_fixed_from_double(a), wl_fixed_from_double(b));
        else if (got == 3 && command == "button")
            org_kde_kwin_fake_input_button(fakeInput, static_cast<uint32_t>(a), static_cast<uint32_t>(b));
        else {
            std::puts("error: no such command");
            std::fflush(stdout);
            continue;
        }
        if (wl_display_roundtrip(display) < 0) {
            std::puts("error: the compositor ended the connection");
            return 1;
        }
        std::puts("ok");
        std::fflush(stdout);
    }
    org_kde_kwin_fake_input_destroy(fakeInput);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
