"""The full desktops the end-to-end tests play on, and what they read of them from outside.

GNOME Shell runs nested (mutter's X11 backend, in the test's own Xvfb) with a session bus and a
private system bus of the run's own: the shell looks for logind, accounts and the like on the
system bus and gives up without one; on an empty one it carries on. It starts with its overview
up, as after a login; the test leaves it with Escape, as a player would, and waits until the
shell tells on its bus that the overview is gone (its OverviewActive property; the screen's
background, a picture on some releases, tells nothing).

KDE Plasma is kwin_wayland on its X11 backend with plasmashell as its client, and the activity
manager plasmashell needs before it loads its shell; the panel is up once kwin's work area
(read through its scripting) is smaller than the screen.

kwin (and so Plasma) keeps the window frames itself: window_list() loads a script into the
running kwin over D-Bus that prints, for each window, its caption, its frame and client
rectangles and the work area (kwin's MaximizeArea) where the window is, and reads them from
kwin's log, where its scripts print.

gnome_windows() reads which application GNOME Shell takes a window for, as its top bar names
it: the shell's introspection service (org.gnome.Shell.Introspect.GetWindows) gives each
window's application id, a desktop entry's id when the shell matched the window to one (its
Name is what the top bar shows) or "window:N" for a window it knows no entry of (the top bar
shows the window's own app id). The shell answers only the desktop portal's bus names (or in an
unsafe mode that GNOME Shell 43 cannot be started in); on the run's own session bus a helper of
the test's takes the portal's name and asks.

white_fields() finds, on a screenshot, the whole white fields of at least a given size: an
empty text box is one (its text field, inside its border), whatever the fonts.

colour_regions() finds the connected regions of one colour: a push button's face (the classic
palette's silver inside its bevel) is one, its caption and focus rectangle inside it whatever
the fonts, and so is a coloured radio button's strip round its indicator and text.
"""

import glob
import json
import os
import re
import subprocess
import time

FULL_DESKTOPS = ("gnome", "plasma")
KWIN_SCRIPT = """
var list = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (var i = 0; i < list.length; ++i) {
    var c = list[i];
    var f = c.frameGeometry, g = c.clientGeometry || f, a = workspace.clientArea(KWin.MaximizeArea, c);
    print("MNEMOX-WINDOW " + JSON.stringify({tag: "%s", caption: c.caption, pid: c.pid,
        frame: [f.x, f.y, f.width, f.height], client: [g.x, g.y, g.width, g.height],
        area: [a.x, a.y, a.width, a.height]}));
}
print("MNEMOX-END %s");
"""


def bus_config(path, socket):
    """A bus of the run's own (used as the system bus): anyone may connect, own and call."""
    with open(path, "w") as f:
        f.write('<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"\n'
                ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
                "<busconfig><type>system</type><listen>unix:path=%s</listen><auth>EXTERNAL</auth>"
                '<policy context="default"><allow user="*"/><allow own="*"/><allow send_destination="*"/>'
                '<allow send_type="*"/><allow receive_type="*"/></policy></busconfig>\n' % socket)


def gnome_command(session, env):
    """gnome-shell nested in the test's Xvfb, its settings and caches in the run's own folders."""
    home = env["HOME"]
    for name in ("config", "cache", "data"):
        os.makedirs(os.path.join(home, name), exist_ok=True)
    env.update(XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               XDG_DATA_HOME=os.path.join(home, "data"), GSETTINGS_BACKEND="keyfile")
    # The shell's settings are its defaults but for its banners: it tells of what it misses in the
    # run's bare session (no display manager to lock the screen with) in notifications that drop
    # over the top of the screen, over the game's title bars. Do not disturb, as a player in a
    # game may have set it; and no screen lock, which this session could not give.
    settings = os.path.join(home, "config", "glib-2.0", "settings")
    os.makedirs(settings, exist_ok=True)
    with open(os.path.join(settings, "keyfile"), "w") as f:
        f.write("[org/gnome/desktop/notifications]\nshow-banners=false\n\n"
                "[org/gnome/desktop/screensaver]\nlock-enabled=false\n")
    socket = session.private("system_bus")
    config = session.private("system-bus.conf")
    bus_config(config, socket)
    proc = session.spawn(["dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile"], dict(env),
                         "system-bus.log")
    session.wait_for("the private system bus", lambda: os.path.exists(socket) or proc.poll() is not None)
    env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + socket
    return ["gnome-shell", "--nested", "--wayland", "--no-x11", "--wayland-display=wayland-mnemox"]


def plasma_command(session, env, kwin):
    """kwin_wayland as Plasma's compositor; plasmashell follows in after_start."""
    home = env["HOME"]
    for name in ("config", "cache", "data"):
        os.makedirs(os.path.join(home, name), exist_ok=True)
    env.update(XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CURRENT_DESKTOP="KDE", KDE_FULL_SESSION="true")
    # Plasma's session names its applications menu as startplasma does: with the menu, kwin
    # finds plasmashell's desktop entry and lets it see the windows (its task bar).
    if os.path.exists("/etc/xdg/menus/plasma-applications.menu"):
        env["XDG_MENU_PREFIX"] = "plasma-"
    # Plasma tells of what it misses in the run's bare home (its panel's launchers of programs not
    # installed) in notifications, which pop up over whatever lies at the bottom right: on a small
    # screen over the game's dialogs. Do not disturb, as a player in a game may have set it.
    with open(os.path.join(home, "config", "plasmanotifyrc"), "w") as f:
        f.write("[DoNotDisturb]\nUntil=2100,1,1,0,0,0\n")
    return kwin


def after_start(session, env):
    """What the desktop needs once its compositor is up, before the program may start."""
    if session.desktop == "gnome":
        def desktop_shown():
            session.xrun("xdotool", "mousemove", str(session.width - 2), str(session.height // 2))
            session.xrun("xdotool", "key", "Escape")
            time.sleep(1)
            active = overview_active(session)
            return active is False or "the overview is still up (the shell's OverviewActive: %s)" % active
        session.wait_for("GNOME Shell to show the desktop", desktop_shown, interval=0.5)
        return
    if session.desktop == "kwin":
        watch_windows(session)
    if session.desktop != "plasma":
        return
    client = dict(env, WAYLAND_DISPLAY=session.socket, QT_QPA_PLATFORM="wayland")
    client.pop("DISPLAY", None)
    client.pop("XAUTHORITY", None)
    session.spawn([activity_manager()], client, "kactivitymanagerd.log")
    session.spawn(["plasmashell", "--no-respawn"], client, "plasmashell.log")

    def panel():
        areas = [w["area"] for w in window_list(session)]
        full = [0, 0] + list(session.logical)
        return any(a != full for a in areas) or "no panel yet (work areas %s)" % areas
    session.wait_for("Plasma's panel", panel, interval=1.0)
    watch_windows(session)


def overview_active(session):
    """Whether GNOME Shell shows its overview, as its own bus interface tells (the
    org.gnome.Shell property OverviewActive), or a text telling why it could not be read."""
    r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.gnome.Shell", "/org/gnome/Shell",
                        "org.freedesktop.DBus.Properties.Get", "string:org.gnome.Shell", "string:OverviewActive"],
                       env=session.with_session_bus(session.x_env), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       timeout=30)
    m = re.search(r"boolean (true|false)", r.stdout.decode(errors="replace"))
    if not m:
        return "unread: " + (r.stderr.decode(errors="replace").strip() or r.stdout.decode(errors="replace"))[-300:]
    return m.group(1) == "true"


def activity_manager():
    """kactivitymanagerd, which lies in the libexec folder of the machine's architecture."""
    found = sorted(glob.glob("/usr/lib/*/libexec/kactivitymanagerd") + glob.glob("/usr/libexec/kactivitymanagerd"))
    if not found:
        raise OSError("kactivitymanagerd is not installed")
    return found[0]


# Loaded once when kwin is up and kept: every window as kwin places it, when it comes and each time
# its frame moves, so that a window up for a moment (the flash) is read too.
KWIN_WATCH = """
function report(c) {
    var f = c.frameGeometry, g = c.clientGeometry || f, a = workspace.clientArea(KWin.MaximizeArea, c);
    print("MNEMOX-SEEN " + JSON.stringify({caption: c.caption, pid: c.pid,
        frame: [f.x, f.y, f.width, f.height], client: [g.x, g.y, g.width, g.height],
        area: [a.x, a.y, a.width, a.height]}));
}
function watch(c) {
    report(c);
    c.frameGeometryChanged.connect(function () { report(c); });
    c.captionChanged.connect(function () { report(c); });
}
(workspace.windowAdded || workspace.clientAdded).connect(watch);
print("MNEMOX-WATCHING %s");
"""


def run_script(session, text, name):
    """Loads and runs a kwin script of the run's own; its number, or None where kwin refused it."""
    path = session.private("%s.js" % name)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o644)
    env = session.kwin_bus_env()
    send = ["dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin"]
    out = subprocess.run(send + ["/Scripting", "org.kde.kwin.Scripting.loadScript", "string:" + path,
                                 "string:mnemox-" + name], env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=30).stdout.decode()
    m = re.search(r"int32 (-?\d+)", out)
    if not m or int(m.group(1)) < 0:
        return None
    number = m.group(1)
    for obj in ("/Scripting/Script" + number, "/" + number):
        r = subprocess.run(send + [obj, "org.kde.kwin.Script.run"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=30)
        if r.returncode == 0:
            break
    return number


def script_lines(session, marker):
    """The JSON bodies of the lines kwin's scripts printed after marker, in kwin's log."""
    found = []
    for line in session.read(session.desktop + ".log").splitlines():
        i = line.find(marker + " ")
        if i >= 0:
            body = line[i + len(marker) + 1:].strip().strip('"').replace('\\"', '"')
            try:
                found.append(json.loads(body))
            except ValueError:
                continue
    return found


def watch_windows(session):
    """Starts kwin's record of every window it places (KWIN_WATCH), once kwin takes scripts (its
    scripting comes on the bus a while after its socket)."""
    tries = []

    def watching():
        log = session.read(session.desktop + ".log")
        if any("MNEMOX-WATCHING " + tag in log for tag in tries):
            return True
        tag = "watch-%d-%d" % (os.getpid(), len(tries))
        if run_script(session, KWIN_WATCH % tag, tag) is not None:
            tries.append(tag)
        return False
    session.wait_for("kwin to watch its windows", watching, interval=1.0)


def same_caption(a, b):
    """kwin keeps a caption without its blanks at the ends (the flash's " " as "")."""
    return isinstance(a, str) and isinstance(b, str) and a.strip() == b.strip()


def last_seen(session, caption, pid):
    """The last frame, client area and work area kwin's record holds of a window of that caption
    and process (one gone meanwhile too), or None."""
    seen = [w for w in script_lines(session, "MNEMOX-SEEN") if same_caption(w.get("caption"), caption)
            and w.get("pid") == pid]
    return seen[-1] if seen else None


def window_list(session):
    """kwin's windows as kwin holds them: dicts of caption, pid, frame, client and area."""
    session.kwin_scripts = getattr(session, "kwin_scripts", 0) + 1
    tag = "%d-%d" % (os.getpid(), session.kwin_scripts)
    if run_script(session, KWIN_SCRIPT % (tag, tag), "windows-" + tag) is None:
        return []
    windows = []
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if "MNEMOX-END " + tag in session.read(session.desktop + ".log"):
            windows = [w for w in script_lines(session, "MNEMOX-WINDOW") if w.get("tag") == tag]
            break
        time.sleep(0.1)
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin", "/Scripting",
                    "org.kde.kwin.Scripting.unloadScript", "string:mnemox-windows-" + tag],
                   env=session.kwin_bus_env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
    return windows


INTROSPECT = r"""
import json, sys, time
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
              GLib.Variant("(su)", ("org.freedesktop.impl.portal.desktop.gnome", 4)), None, 0, -1, None)
deadline = time.monotonic() + 20
while True:
    try:
        reply = bus.call_sync("org.gnome.Shell.Introspect", "/org/gnome/Shell/Introspect",
                              "org.gnome.Shell.Introspect", "GetWindows", None, None, 0, 10000, None)
        break
    except GLib.Error as e:  # until the shell has seen the name taken
        if time.monotonic() > deadline:
            print(json.dumps({"error": e.message}))
            sys.exit(0)
        time.sleep(0.2)
print(json.dumps([v for v in reply.unpack()[0].values()]))
"""


def gnome_windows(session):
    """GNOME Shell's windows as its introspection service gives them (dicts of app-id, title,
    wm-class...), or a text telling why they could not be read."""
    r = subprocess.run(["/usr/bin/python3", "-c", INTROSPECT], env=session.with_session_bus(session.x_env),
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    try:
        found = json.loads(r.stdout.decode())
    except ValueError:
        return "the introspection helper failed: " + r.stderr.decode(errors="replace")[-500:]
    return found if isinstance(found, list) else "GNOME Shell refused: " + found.get("error", "")


def desktop_entry_name(env, entry_id):
    """The Name of the desktop entry of that id, looked for where the desktop looks (its
    XDG_DATA_HOME and XDG_DATA_DIRS), or None."""
    dirs = [env.get("XDG_DATA_HOME") or os.path.join(env.get("HOME", "/"), ".local/share")]
    dirs += (env.get("XDG_DATA_DIRS") or "/usr/local/share:/usr/share").split(":")
    for d in dirs:
        for path in (os.path.join(d, "applications", entry_id),
                     os.path.join(d, "applications", entry_id.replace("-", "/", 1))):
            try:
                with open(path, encoding="utf-8") as f:
                    text = f.read()
            except OSError:
                continue
            group = text.split("[Desktop Entry]", 1)[-1].split("\n[", 1)[0]
            m = re.search(r"^Name=(.*)$", group, re.M)
            return m.group(1).strip() if m else None
    return None


def pixel_runs(row, pattern, x0):
    """The runs (left, right) of whole pixels that the pattern matches in a row of RGB bytes whose
    first pixel is at x0."""
    runs = []
    pos = 0
    while True:
        m = pattern.search(row, pos)
        if not m:
            return runs
        start = m.start()
        if start % 3:  # a run that begins inside a pixel
            pos = start + 1
            continue
        end = start + (m.end() - start) // 3 * 3
        pos = max(end, start + 3)
        if end > start:
            runs.append((x0 + start // 3, x0 + end // 3))


def white_fields(shot, min_w, min_h, region=None):
    """The white rectangles (x, y, w, h) of the screenshot at least min_w wide and min_h high,
    each as wide as its narrowest row: runs of white pixels, row by row, stacked where they
    overlap by at least min_w."""
    x0, y0, w, h = region or (0, 0, shot.width, shot.height)
    x0, y0 = max(0, x0), max(0, y0)
    x1, y1 = min(shot.width, x0 + w), min(shot.height, y0 + h)
    white = re.compile(rb"(?:\xff\xff\xff){%d,}" % min_w)
    open_fields = []  # [left, right, top]
    done = []
    stride = shot.width * 3
    for y in range(y0, y1 + 1):
        runs = pixel_runs(shot.rgb[y * stride + x0 * 3:y * stride + x1 * 3], white, x0) if y < y1 else []
        still = []
        for left, right, top in open_fields:
            joined = [(max(left, a), min(right, b)) for a, b in runs if min(right, b) - max(left, a) >= min_w]
            if joined:
                still.append([joined[0][0], joined[0][1], top])
            elif y - top >= min_h:
                done.append((left, top, right - left, y - top))
        for a, b in runs:
            if not any(l <= a < r or a <= l < b for l, r, _ in still):
                still.append([a, b, y])
        open_fields = still
    return done


def framed_windows(shot, colour, size, corner=8):
    """The places (x, y, w, h) on the screenshot of a window of that size whose outer edges are
    all of the colour (a frame of one colour; its corners may be rounded off, up to corner
    pixels): its top and bottom rows and its left and right columns between the corners, where
    the colour does not go on past the middle of any side."""
    w, h = size
    stride = shot.width * 3
    pixel = bytes(colour)
    run = re.compile(rb"(?:%s){%d,}" % (re.escape(pixel), max(1, w - 2 * corner)))

    def at(x, y):
        return shot.rgb[y * stride + x * 3:y * stride + x * 3 + 3] if 0 <= x < shot.width and 0 <= y < shot.height else b""

    def row(x, y):
        return shot.rgb[y * stride + (x + corner) * 3:y * stride + (x + w - corner) * 3] == pixel * (w - 2 * corner)

    def column(x, top):
        return all(at(x, y) == pixel for y in range(top + corner, top + h - corner))

    def edged(x, top):
        """Whether the colour goes on past the window's middle of a side: then it is no edge."""
        mx, my = x + w // 2, top + h // 2
        return any(at(px, py) == pixel for px, py in ((mx, top - 1), (mx, top + h), (x - 1, my), (x + w, my)))
    found = []
    for bottom in range(h - 1, shot.height):
        top = bottom - h + 1
        for left, right in pixel_runs(shot.rgb[bottom * stride:(bottom + 1) * stride], run, 0):
            for x in range(max(0, left - corner), min(shot.width - w, right - w + corner) + 1):
                if row(x, bottom) and row(x, top) and column(x, top) and column(x + w - 1, top) and \
                        not edged(x, top):
                    found.append((x, top, w, h))
    return found


def count_near(shot, colour, region, slack=24):
    """How many pixels of the region (x, y, w, h; its on-screen part) are within slack of the
    colour in each channel: a picture as drawn scaled and blended."""
    x0, y0, w, h = (round(v) for v in region)
    x1, y1 = min(shot.width, x0 + w), min(shot.height, y0 + h)
    x0, y0 = max(0, x0), max(0, y0)
    found = 0
    for y in range(y0, y1):
        row = shot.rgb[(y * shot.width + x0) * 3:(y * shot.width + x1) * 3]
        for i in range(0, len(row), 3):
            found += all(abs(row[i + k] - colour[k]) <= slack for k in range(3))
    return found


def colour_regions(shot, colour, region=None):
    """The connected regions (x, y, w, h, pixels) of exactly that colour on the screenshot, as
    their bounding boxes and the number of their pixels: runs of the colour, row by row, joined
    where they touch the runs of the row above."""
    x0, y0, w, h = (round(v) for v in region or (0, 0, shot.width, shot.height))  # kwin 6's may be fractions
    x0, y0 = max(0, x0), max(0, y0)
    x1, y1 = min(shot.width, x0 + w), min(shot.height, y0 + h)
    pattern = re.compile(b"(?:%s)+" % re.escape(bytes(colour)))
    parent = []
    boxes = []  # per run: [left, top, right, bottom, pixels] at its root

    def root(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    def join(a, b):
        a, b = root(a), root(b)
        if a == b:
            return
        parent[b] = a
        p, q = boxes[a], boxes[b]
        boxes[a] = [min(p[0], q[0]), min(p[1], q[1]), max(p[2], q[2]), max(p[3], q[3]), p[4] + q[4]]

    stride = shot.width * 3
    above = []  # (left, right, run index) of the row above
    for y in range(y0, y1):
        runs = []
        for a, b in pixel_runs(shot.rgb[y * stride + x0 * 3:y * stride + x1 * 3], pattern, x0):
            index = len(parent)
            parent.append(index)
            boxes.append([a, y, b, y + 1, b - a])
            runs.append((a, b, index))
        i = 0
        for a, b, index in runs:
            while i < len(above) and above[i][1] <= a:
                i += 1
            j = i
            while j < len(above) and above[j][0] < b:
                join(above[j][2], index)
                j += 1
        above = runs
    found = []
    for i in range(len(parent)):
        if parent[i] == i:
            left, top, right, bottom, pixels = boxes[i]
            found.append((left, top, right - left, bottom - top, pixels))
    return found
