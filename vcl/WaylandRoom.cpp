/*
 * Opens a short-lived Wayland connection, describes a maximised window on it and reads the room
 * from the events that answer. The listeners write into a Probe on AskWaylandRoom's stack and run
 * while that function dispatches events, in its round trips or in AwaitConfigure. The order
 * matters: a round trip collects the globals, the window's requests end in a commit, the answer is
 * awaited, and the objects are destroyed before the connection closes.
 */
#include "WaylandRoom.h"

#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstring>

namespace vcl {

namespace {

// How long the compositor has to answer, in milliseconds.
constexpr int AnswerWait = 1000;

// What the listeners have gathered so far. A global the compositor does not offer stays null, and
// a size of 0 means that none was given.
struct Probe {
    wl_compositor* compositor = nullptr;
    xdg_wm_base* shell = nullptr;
    zxdg_decoration_manager_v1* decorations = nullptr;
    int width = 0, height = 0;             // the last size configured
    int boundsWidth = 0, boundsHeight = 0; // the last bounds
    bool configured = false;
    bool serverSide = false; // the compositor has answered that it draws the window's frame
};

// Runs once for each global announced. The first of a kind is bound and later ones are passed
// over. A client may not bind a higher version than the one announced, so a shell of version 6 is
// bound at 4 and one of version 2 at 2.
void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version)
{
    auto* probe = static_cast<Probe*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !probe->compositor) {
        probe->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && !probe->shell) {
        // Version 4 brings the bounds.
        const std::uint32_t v = version < 4 ? version : 4;
        probe->shell = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, v));
    } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0 && !probe->decorations) {
        probe->decorations = static_cast<zxdg_decoration_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_decoration_manager_v1_interface, 1));
    }
}

void GlobalRemoved(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener registryListener = {Global, GlobalRemoved};

// A compositor may take a client that leaves pings unanswered for a hung one.
void Ping(void*, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); }

const xdg_wm_base_listener shellListener = {Ping};

// This event closes a batch: the size and bounds that belong to it were sent before, so they are
// already in the Probe when the flag goes up.
void SurfaceConfigure(void* data, xdg_surface*, std::uint32_t)
{
    static_cast<Probe*>(data)->configured = true; // never acknowledged: the window is not drawn
}

const xdg_surface_listener surfaceListener = {SurfaceConfigure};

// A width or height of 0 leaves the choice to the client; AskWaylandRoom then turns to the bounds.
void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*)
{
    auto* probe = static_cast<Probe*>(data);
    probe->width = width;
    probe->height = height;
}

void ToplevelClose(void*, xdg_toplevel*) {}

void ToplevelBounds(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height)
{
    auto* probe = static_cast<Probe*>(data);
    probe->boundsWidth = width;
    probe->boundsHeight = height;
}

// The protocol sends this event from version 5 on, above the version bound here, but the listener
// has a slot for it.
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener toplevelListener = {ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                                ToplevelCapabilities};

void DecorationMode(void* data, zxdg_toplevel_decoration_v1*, std::uint32_t mode)
{
    static_cast<Probe*>(data)->serverSide = mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
}

const zxdg_toplevel_decoration_v1_listener decorationListener = {DecorationMode};

// Reads and dispatches the connection's events until the window is configured or the time is up.
void AwaitConfigure(wl_display* display, const Probe& probe)
{
    // Fixed once, so that other events do not prolong the wait: after 300 ms spent on them, poll
    // gets at most the remaining 700.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(AnswerWait);
    while (!probe.configured) {
        // Preparing to read fails while events are still queued, so those are dispatched until the
        // queue is empty.
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        // Sends the buffered requests, the commit among them; without it the compositor might have
        // nothing to answer.
        wl_display_flush(display);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd fd{wl_display_get_fd(display), POLLIN, 0};
        // The time left is tested first because poll takes a negative timeout as no limit. A
        // prepared read must end in a read or a cancel, hence the cancel on the way out.
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            wl_display_cancel_read(display);
            return;
        }
        // Reading only queues the events; dispatching them runs the listeners, which may set
        // configured.
        if (wl_display_read_events(display) != 0 || wl_display_dispatch_pending(display) < 0)
            return;
    }
}

} // namespace

QSize AskWaylandRoom()
{
    bool serverSideFrames = false;
    return AskWaylandRoom(serverSideFrames);
}

QSize AskWaylandRoom(bool& serverSideFrames)
{
    // Set ahead of the early return, so that the caller gets a definite answer without a
    // compositor too.
    serverSideFrames = false;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return {};
    Probe probe;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &probe);
    // Waits until the compositor has handled the registry request, so the globals it announced are
    // in the Probe before they are tested.
    wl_display_roundtrip(display);
    QSize room;
    if (probe.compositor && probe.shell) {
        xdg_wm_base_add_listener(probe.shell, &shellListener, nullptr);
        wl_surface* surface = wl_compositor_create_surface(probe.compositor);
        xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(probe.shell, surface);
        xdg_surface_add_listener(shellSurface, &surfaceListener, &probe);
        xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
        xdg_toplevel_add_listener(toplevel, &toplevelListener, &probe);
        // The title bar drawn by the compositor where it draws one, as it does for the
        // program's windows: the size maximised is then the room less that bar.
        zxdg_toplevel_decoration_v1* decoration = nullptr;
        // Requested before the commit, so that the compositor can allow for its title bar in the
        // first size it sends. Without a manager, serverSide stays false.
        if (probe.decorations) {
            decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(probe.decorations, toplevel);
            zxdg_toplevel_decoration_v1_add_listener(decoration, &decorationListener, &probe);
            zxdg_toplevel_decoration_v1_set_mode(decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
        }
        // Must come before the commit, which is what prompts the first configure; later, that
        // first size would not be the maximised one.
        xdg_toplevel_set_maximized(toplevel);
        wl_surface_commit(surface); // no buffer: the window is configured, never mapped
        AwaitConfigure(display, probe);
        // A configured 1920 x 1050 is taken as it stands; 0 x 0 with bounds of 1920 x 1080 gives
        // the bounds. If the wait ran out, room stays empty.
        if (probe.configured && probe.width > 0 && probe.height > 0)
            room = QSize(probe.width, probe.height);
        else if (probe.configured && probe.boundsWidth > 0 && probe.boundsHeight > 0)
            room = QSize(probe.boundsWidth, probe.boundsHeight);
        serverSideFrames = probe.serverSide;
        // Taken down in the reverse order of creation, as the protocol asks: the decoration before
        // its toplevel, the toplevel before its xdg_surface, and that before the wl_surface.
        if (decoration)
            zxdg_toplevel_decoration_v1_destroy(decoration);
        xdg_toplevel_destroy(toplevel);
        xdg_surface_destroy(shellSurface);
        wl_surface_destroy(surface);
    }
    // Outside the block above, since some globals may be bound even when the window could not be
    // made. The shell goes after the surfaces made from it.
    if (probe.decorations)
        zxdg_decoration_manager_v1_destroy(probe.decorations);
    if (probe.shell)
        xdg_wm_base_destroy(probe.shell);
    if (probe.compositor)
        wl_compositor_destroy(probe.compositor);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display); // the window is gone before the connection
    wl_display_disconnect(display);
    return room;
}

} // namespace vcl
