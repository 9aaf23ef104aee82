#!/usr/bin/env python3
"""Plays Mnemox under a real desktop and checks from outside that its dialogs behave as owned
dialogs of the main window.

    desktops.py --cmake CMAKE --build BUILD_DIR --work WORK_DIR --desktop NAME [--screen WxH]
                [--backend x11|headless]

NAME is an X11 window manager (openbox, xfwm4, metacity), run on an Xvfb of its own, or a Wayland
compositor (weston, sway, cage, mutter, kwin), run on its X11 backend in an Xvfb of its own, so
that its seat takes real X input from xdotool; the program then talks Wayland only
(QT_QPA_PLATFORM=wayland, with WAYLAND_DEBUG=1 tracing its side of the connection, read by
wayland_trace.py). A compositor that refuses to run as root runs, when the test runs as root,
under a system user of the run's own that the test makes and removes (run_processes.py); run by
another user, the test runs it as that user.

With --backend headless a Wayland compositor runs on its headless backend, with no X server at
all. sway's (WLR_BACKENDS=headless, no input devices) is played through the same story: keys from
wtype's virtual keyboard (one kept plugged in for the whole session), the click through sway's
own seat cursor (swaymsg seat seat0 cursor), screenshots from grim, and the main window's
container as sway placed it read from swaymsg -t get_tree. mutter --headless --virtual-monitor is
played through its remote-desktop service (mutter_input.py holds the session: keys by keysym, the
pointer by relative motion from the top left corner), and kwin_wayland --virtual through its
fake-input protocol (mnemox_fakeinput: keys by Linux key code, the pointer to a place); neither
screen is read (mutter shows it only as a screen cast, kwin only to a client its desktop entry
allows), so there the box's region is not compared, and Enter after the click must still close it.
weston's headless backend (weston 10) has no seat that a test can type or click on: there the
program is started, its main window must be configured, drawn and fit the screen, and it must end
by the SIGTERM a closing session sends it.

The story, with the keyboard and one click: Tab to "Enter Four Sentences" and Down selects "Go"
with empty rows: the message box. A click on the main window away from the box; the box must
still be on the screen (the screenshot's box region unchanged) and Enter must close it. 50 ms
after it has closed, Tab and Enter in the main window open Help; 50 ms after Alt+X has closed
Help, Enter opens it again. Then a whole game by the keyboard: four sentences, "Go" (the
"Shuffling Words" flash), four answers (four flashes), the score, closed with Enter; Alt+F4 ends
the program with exit code 0.

Checked from outside the program along the way:
- every dialog (message box, Help, flash, score) has the main window as its parent: on X11 its
  WM_TRANSIENT_FOR, on Wayland the xdg_toplevel.set_parent of its toplevel in the trace;
- the main window's frame lies inside the screen's work area (X11: its frame extents and
  _NET_WORKAREA), or on Wayland its window geometry fits the screen;
- no dialog offers minimise or maximise: on X11 _NET_WM_ALLOWED_ACTIONS, as the window manager
  set it (openbox offers minimise whatever a window asks; there, minimising the dialog must take
  the main window with it, so that nothing is left that looks frozen); on Wayland each dialog's
  minimum and maximum size are equal (a fixed size, which the protocol has for "not
  maximisable"; it has no word for minimising);
- on X11, the first frame of every dialog's showing, read at its first damage (XDamage), is the
  frame it settles on; on Wayland, every toplevel's first committed frame has the window
  geometry it settles on;
- every text box is whole on the screen when it opens (each row's as its "Click Me" opens it,
  the answer box once the words are shuffled): a white field of the box's size on the
  screenshot (full_desktops.white_fields), and under kwin and Plasma inside the main window's
  client area as kwin holds it; kwin's frame of the main window (title bar and borders) lies
  inside the screen and inside kwin's work area (Plasma's panel left out), read through kwin's
  scripting; sway's container lies inside its output;
- the main window's push buttons (each row's, "Help", and "Enter Match" in the recall) are whole
  on the screen with each row's box and with the answer box: as many button faces of each
  designed size (silver regions inside their bevels, full_desktops.colour_regions) as the layout
  has, and the two radio buttons' coloured strips, inside the client area where the desktop
  tells it (X11, kwin, sway), also in a window lower than its layout (a small screen under a
  panel), where only pictures and panels may be covered;
- every dialog is whole on the screen: its frame and client area inside the screen and the work
  area (X11's frame extents and _NET_WORKAREA, kwin's frame and area as kwin's record of its
  windows holds them, the flash's too, sway's container and output; under cage, which tells no
  one, the one place on the screen where a window of its size has its outer edges in a dialog's
  face colour, or a client area inside Qt's frame in its ground's colour, looked for until a
  player would have seen it (cage 0.2 shows a dialog only in Qt's frame, after a while for the
  first); where the program draws its title bars, its place found on the screen), and its button
  (Help's Close, the score's OK: 89x33; the message box's, of Qt's size) a whole face inside it;
- where the program draws its own title bars (weston, mutter, GNOME Shell: Qt's decoration),
  each dialog, found on the screenshot as the place of its window's size that changed when it
  came up, shows a close button at its title bar's right end and no other, while the main window
  shows minimise, maximise and close (title_buttons.py); a flash gone before its screenshot was
  done is noted, not judged;
- under GNOME Shell the top bar names the program by its desktop entry, "Mnemox": the shell's
  application for the main window (full_desktops.gnome_windows) is a desktop entry of that Name.
  The program runs as a player's build does: with the entry tools/play.sh gives it
  (tools/build-desktop-entry.sh), written in the desktop's own data folder before it starts;
  under KDE Plasma the game's icon (its cyan ground) is drawn at the left of the main window's
  title bar and on its task bar in the panel;
- activation: the program asks to come forward (xdg_activation_v1.activate) at most once for
  each dialog it shows and once for each return to the main window after it, so at most twice
  the dialogs drawn; under sway the main window is not marked urgent at the score.

GNOME Shell and KDE Plasma run nested on the test's Xvfb (full_desktops.py), and each Wayland
desktop with an output scale also on a 3840x2160 screen at scale 2 (--scale), as is openbox on
X11 with the X resources' Xft.dpi at 192. These checks
gather their findings and the run fails at its end with all of them, so that one run shows
every fault it meets.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written next to the sources
import play_game  # noqa: E402
import run_processes  # noqa: E402
import full_desktops  # noqa: E402
import title_buttons  # noqa: E402

# The height of the caption bar a dialog draws itself where Qt would frame it (Qt's decoration's
# title bar: 30 units above the client area, an outline of 3 round it).
OWN_CAPTION_BAR = 30
import wayland_trace  # noqa: E402
from play_game import WAIT, Failure, Shot, die_with_parent, install, scaled  # noqa: E402

X11_DESKTOPS = ("openbox", "xfwm4", "metacity")
WAYLAND_DESKTOPS = ("weston", "sway", "cage", "mutter", "kwin") + full_desktops.FULL_DESKTOPS
SEATED_HEADLESS = ("sway", "mutter", "kwin")
HELPED_HEADLESS = ("mutter", "kwin")  # typed on through a helper process of the test's
SHOT_HEADLESS = ("sway",)  # and those whose screen it can read
KEYSYMS = {"tab": 0xFF09, "return": 0xFF0D, "down": 0xFF54, "shift": 0xFFE1, "alt": 0xFFE9, "f4": 0xFFC1}
# Linux's key codes (input-event-codes.h) of the keys the story types, on a US keyboard.
EVDEV = dict({"tab": 15, "return": 28, "down": 108, "shift": 42, "alt": 56, "f4": 62, " ": 57},
             **{c: n for row, first in (("qwertyuiop", 16), ("asdfghjkl", 30), ("zxcvbnm", 44))
                for n, c in enumerate(row, start=first)})  # headless backends that the test can type and click on
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RUN_AS_USER = ("sway", "cage")  # compositors that refuse to run as root
# Desktops that draw no title bars for Wayland clients: Qt draws its own there.
CLIENT_DRAWN = ("weston", "mutter", "gnome")

MAIN, BOX, HELP, FLASH, SCORE = "Mnemox", "mnemox", "Help", " ", "Number Right"
APP_NAME = "Mnemox"  # the name the desktop gives the program (its desktop entry's)
ICON_GROUND = (0, 255, 255)  # the ground of the game's icon (ui/pictures/mnemox*.xpm)

SENTENCES = [
    "my dog likes long walks",
    "go on up to it",
    "summer holidays are far too short",
    "it is a hot day",
]

# The main window's push buttons as designed (w, h): each row's "Click Me" (its hint in the
# recall), "Enter Match" (in the recall only) and "Help"; and its two coloured radio buttons.
ROW_BUTTONS = [(147, 33), (139, 33), (139, 33), (147, 33)]
ENTER_MATCH, HELP_FACE = (109, 33), (89, 33)
RADIO_STRIP = [((255, 255, 0), (201, 17)), ((0, 255, 0), (201, 19))]  # yellow, then lime
SILVER = (192, 192, 192)  # a button's face in the classic palette
WHITE = (255, 255, 255)
QT_FRAME = (3, 30, 3, 3)  # Qt's own frame round a Wayland window's client area: left, top, right, bottom
DIALOG_BUTTONS = {"the message box": "box", "Help": HELP_FACE, "the score": HELP_FACE}  # the flash has none
LAST_RESORT = 540  # seconds; the tests' TIMEOUT is 600
AFTER_CLOSE = 0.05  # seconds from a dialog's closing to the player's next key
NOT_DRAWN = wayland_trace.Toplevel(-1, None, None)  # a toplevel not made yet


# --- the sessions --------------------------------------------------------------------------------


class Desktop(play_game.Session):
    """An Xvfb with the desktop on it; the program shown there, looked at from outside."""

    def __init__(self, args):
        super().__init__(args)
        self.desktop = args.desktop
        self.wayland = args.desktop in WAYLAND_DESKTOPS
        self.headless = self.wayland and args.backend == "headless"
        self.can_shoot = not self.headless or self.desktop in SHOT_HEADLESS
        self.procs = []  # the desktop's processes, ended last
        self.user = None  # the run's own user (run_processes.RunUser), when one is needed
        self.connection = wayland_trace.Connection(self.log("mnemox.log"))
        self.main_id = None
        self.keyboard_gaps = []  # weston's, in seconds
        self.oversized = []  # the main window's frames drawn larger than the screen before it fitted
        self.scale = getattr(args, "scale", 1)  # the Orca games take no --scale
        # The screen in the desktop's own units (Wayland's logical pixels) at its output scale.
        self.logical = (self.width // self.scale, self.height // self.scale)
        self.problems = []  # what the checks found wrong that need not end the story
        self.client_drawn = self.wayland and not self.headless and args.desktop in CLIENT_DRAWN
        self.title_bar = None  # the height of the title bars the program draws, in the desktop's units
        self.main_buttons = None  # the main window's button glyphs, rightmost first
        self.title_notes = []
        self.title_checked = []  # the dialogs whose title bars were read
        self.title_shots = None  # the screen before the program started, and with its main window
        self.dialogs_shown = 0

    def spawn(self, cmd, env, name, user=None):
        def child():
            if user:
                os.setgid(user.gid)
                os.setgroups([])
                os.setuid(user.uid)
            die_with_parent()  # after the change of user, which clears it
        out = open(self.log(name), "wb")
        proc = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                preexec_fn=child)
        self.procs.append(proc)
        return proc

    def stop(self):
        play_game.end_processes(self.program, *reversed(self.procs), self.xvfb)
        if getattr(self, "bus", None):
            try:
                os.kill(self.bus[1], signal.SIGTERM)
            except ProcessLookupError:
                pass
            self.bus = None
        if getattr(self, "private_dir", None):
            shutil.rmtree(self.private_dir, ignore_errors=True)
            self.private_dir = None

    def private(self, name):
        """A path in a folder of the run's own under /tmp: short enough for a socket's path, and
        open to the compositor's user wherever the checkout lies (its folders may be private)."""
        if not getattr(self, "private_dir", None):
            self.private_dir = run_processes.private_folder("mnemox-desktop-")
            os.chmod(self.private_dir, 0o711)
        return os.path.join(self.private_dir, name)

    # -- starting --

    def start(self):
        if self.headless:
            self.env = self.program_env()
            self.start_compositor()
            return
        self.start_x()
        os.chmod(self.log("Xauthority"), 0o644)  # the compositor's user reads it too
        if self.wayland:
            self.start_compositor()
        else:
            self.start_window_manager()
            if self.scale != 1:
                # An X11 desktop's scale is the X resources' font resolution, as desktops set it.
                subprocess.run(["xrdb", "-merge"], input=b"Xft.dpi: %d\n" % (96 * self.scale), env=self.env,
                               check=True, timeout=30)

    def start_window_manager(self):
        cmd = {"openbox": ["openbox", "--sm-disable"], "xfwm4": ["xfwm4", "--compositor=off", "--sm-client-disable"],
               "metacity": ["metacity", "--no-composite", "--sm-disable"]}[self.desktop]
        env = dict(self.env)
        if self.desktop != "openbox":
            env = self.with_session_bus(env)
        self.spawn(cmd, env, self.desktop + ".log")
        self.wait_for(self.desktop + " to manage the screen", lambda: "window id" in self.run(
            "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False))

    def with_session_bus(self, env):
        if not getattr(self, "bus", None):
            r = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1",
                                "--nopidfile"], env=env, stdout=subprocess.PIPE, check=True, timeout=30)
            address, pid = r.stdout.decode().split("\n")[:2]
            self.bus = (address, int(pid))
        env = dict(env)
        env["DBUS_SESSION_BUS_ADDRESS"] = self.bus[0]
        return env

    def compositor_command(self, env):
        """The compositor's command line, on its X11 backend or its headless one; env gets the
        variables it reads."""
        w, h = self.width, self.height
        x11 = not self.headless
        lw, lh = self.logical
        if self.desktop == "gnome":
            env.update(self.with_session_bus(env))
            env["MUTTER_DEBUG_DUMMY_MODE_" + "SP" + "ECS"] = "%dx%d" % (w, h)
            env["MUTTER_DEBUG_DUMMY_MONITOR_SCALES"] = str(self.scale)
            return full_desktops.gnome_command(self, env)
        if self.desktop == "weston":
            with open(self.log("weston.ini"), "w") as f:
                f.write("[shell]\npanel-position=none\n")
            return ["weston", "--backend=%s-backend.so" % ("x11" if x11 else "headless"), "--use-pixman",
                    "--width=%d" % lw, "--height=%d" % lh, "--scale=%d" % self.scale, "--shell=desktop-shell.so", "--socket=wayland-mnemox",
                    "--idle-time=0", "--config=" + self.log("weston.ini")]
        if self.desktop in ("sway", "cage"):
            # The headless backend's output is sized by sway's configuration; it has no input
            # devices but the virtual keyboard that wtype makes for each command.
            env.update(WLR_BACKENDS="x11" if x11 else "headless", WLR_RENDERER="pixman")
            if x11:
                env["WLR_X11_OUTPUTS"] = "1"
            else:
                env.update(WLR_HEADLESS_OUTPUTS="1", WLR_LIBINPUT_NO_DEVICES="1")
            if self.desktop == "cage":
                return ["cage", "--", "sleep", "infinity"]
            with open(self.private("sway.conf"), "w") as f:
                f.write("xwayland disable\noutput * bg #000000 solid_color\n")
                if not x11 or (w, h) != (1024, 768):
                    f.write("output * resolution %dx%d\n" % (w, h))
                if self.scale != 1:
                    f.write("output * scale %d\n" % self.scale)
            os.chmod(self.private("sway.conf"), 0o644)
            return ["sway", "-c", self.private("sway.conf")]
        if self.desktop == "mutter":
            env.update(self.with_session_bus(env))
            if not x11:
                return ["mutter", "--headless", "--virtual-monitor", "%dx%d" % (w, h), "--wayland", "--no-x11",
                        "--wayland-display=wayland-mnemox"]
            # mutter takes the size of its nested output from a debugging variable of its own.
            env["MUTTER_DEBUG_DUMMY_MODE_" + "SP" + "ECS"] = "%dx%d" % (w, h)
            env["MUTTER_DEBUG_DUMMY_MONITOR_SCALES"] = str(self.scale)
            return ["mutter", "--nested", "--wayland", "--no-x11", "--wayland-display=wayland-mnemox"]
        env.update(self.with_session_bus(env))
        # kwin_wayland carries a file capability (to raise its own priority) that a container's
        # bounding set may lack, which makes it fail to start: a copy runs without it.
        kwin = self.log("kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), kwin)
        if not x11:
            # kwin lets a client have its fake-input protocol only when the client's desktop
            # entry asks for it, or with its permission checks off, as here: the test's client
            # is no installed program.
            env["KWIN_WAYLAND_NO_PERMISSION_CHECKS"] = "1"
        # Its scripts print to its log (window_list() reads the frames it keeps there).
        env["QT_LOGGING_RULES"] = "kwin_scripting.debug=true;kwin_scripting.info=true"
        cmd = [kwin] + (["--x11-display", env["DISPLAY"]] if x11 else ["--virtual"]) + [
            "--width", str(lw), "--height", str(lh), "--scale", str(self.scale), "--socket", "wayland-mnemox",
            "--no-lockscreen", "--no-global-shortcuts"]
        if self.desktop == "plasma":
            cmd = full_desktops.plasma_command(self, env, cmd)
        self.kwin_output_scale(env)
        return cmd

    def register_build(self, env):
        """The desktop entry a player's build gets from tools/play.sh (tools/build-desktop-entry.sh),
        in the desktop's own data folder, before the desktop starts: the program the test runs
        is named and drawn as the player's build would be."""
        script = os.path.join(SOURCE_DIR, "tools", "build-desktop-entry.sh")
        r = subprocess.run(["bash", script, self.args.build, self.binary], env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=60)
        if r.returncode != 0 or not r.stdout.strip():
            raise Failure("tools/build-desktop-entry.sh gave the build no desktop entry: " +
                          r.stdout.decode(errors="replace"))

    def kwin_output_scale(self, env):
        """kwin 6 takes its outputs' scale from its saved output settings, not from --scale: with
        none saved it makes its own, at scale 1 (a 3840x2160 screen of 3840x2160 logical pixels).
        The run's settings give its one output the run's scale; kwin 5 reads no such file and
        takes --scale."""
        if self.scale == 1:
            return
        config = env.get("XDG_CONFIG_HOME") or os.path.join(env["HOME"], ".config")
        os.makedirs(config, exist_ok=True)
        output = {"connectorName": "Virtual-0" if self.headless else "X11-0", "scale": self.scale,
                  "mode": {"width": self.width, "height": self.height, "refreshRate": 60000},
                  "transform": "Normal"}
        setup = {"lidClosed": False, "outputs": [{"enabled": True, "outputIndex": 0, "priority": 0,
                                                  "position": {"x": 0, "y": 0}}]}
        with open(os.path.join(config, "kwinoutputconfig.json"), "w") as f:
            json.dump([{"name": "outputs", "data": [output]}, {"name": "setups", "data": [setup]}], f, indent=4)

    def start_compositor(self):
        runtime = self.private("runtime")
        os.makedirs(runtime, mode=0o700)
        home = self.work
        if self.desktop in RUN_AS_USER:
            home = self.private("home")
            os.makedirs(home, mode=0o700)
            if os.geteuid() == 0:
                self.user = run_processes.RunUser()
                for folder in (runtime, home):
                    os.chown(folder, self.user.uid, self.user.gid)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "XDG_RUNTIME_DIR": runtime}
        if not self.headless:
            auth = self.private("Xauthority")
            shutil.copy(self.env["XAUTHORITY"], auth)
            os.chmod(auth, 0o644)  # the compositor's user reads it too
            env.update(DISPLAY=self.env["DISPLAY"], XAUTHORITY=auth)
        cmd = self.compositor_command(env)
        self.compositor_env = env
        if self.desktop in full_desktops.FULL_DESKTOPS:
            self.register_build(env)
        proc = self.spawn(cmd, env, self.desktop + ".log", self.user)

        def socket():
            if proc.poll() is not None:
                raise Failure("%s ended at start (exit code %d):\n%s" % (self.desktop, proc.returncode,
                                                                         self.read(self.desktop + ".log")[-3000:]))
            names = [n for n in os.listdir(runtime) if n.startswith("wayland-") and not n.endswith(".lock")]
            return names[:1]
        self.socket = self.wait_for(self.desktop + "'s socket", socket)[0]
        self.env = {k: v for k, v in self.env.items() if k not in ("DISPLAY", "XAUTHORITY")}
        self.env.update(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=self.socket, QT_QPA_PLATFORM="wayland",
                        WAYLAND_DEBUG="1")
        # The tools that look at and type into the session from outside: on X11 the X server's,
        # headless sway's own (swaymsg, found by its socket) and the Wayland clients wtype and grim.
        self.x_env = dict(self.env)
        self.x_env.pop("WAYLAND_DEBUG")
        if self.desktop == "sway":
            self.x_env["SWAYSOCK"] = self.wait_for("sway's IPC socket", lambda: [
                os.path.join(runtime, n) for n in os.listdir(runtime) if n.startswith("sway-ipc.")])[0]
        if self.headless:
            if self.desktop == "sway":
                self.x_env["SWAYSOCK"] = self.wait_for("sway's IPC socket", lambda: [
                    os.path.join(runtime, n) for n in os.listdir(runtime) if n.startswith("sway-ipc.")])[0]
                # A virtual keyboard kept for the whole session, as a real keyboard stays plugged
                # in: without it the seat has a keyboard only while a wtype command runs, and the
                # program would be handed a new one, and the first key lost, at every command.
                self.spawn(["wtype", "-s", "3600000"], self.x_env, "keyboard.log")
                self.wait_for("the seat's keyboard", lambda: '"capabilities": 0' not in self.xrun(
                    "swaymsg", "-t", "get_seats"))
            elif self.desktop == "mutter":
                helper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mutter_input.py")
                self.start_input_helper(["/usr/bin/python3", helper], self.with_session_bus(self.x_env),
                                        "mutter-input")
            elif self.desktop == "kwin":
                self.start_input_helper([self.args.fake_input], self.x_env, "fake-input")
        else:
            self.x_env.update(DISPLAY=env["DISPLAY"], XAUTHORITY=env["XAUTHORITY"])
        # The sanitizer build (the option means nothing to another): Qt's Wayland client keeps
        # every xdg-activation token it asks for (QWaylandXdgActivationV1::
        # requestXdgActivationToken) and the protocol objects with them, and its allocations
        # inside libwayland-client cannot be unwound to a frame that a suppression could name.
        # Leaks are looked for in the X11 runs, the Wayland start-up test and the window tests;
        # here the sanitizer checks everything else.
        self.env["ASAN_OPTIONS"] = self.env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        if not self.headless:
            full_desktops.after_start(self, env)
            # The pointer over the compositor's window gives its seat the X keyboard.
            self.xrun("xdotool", "mousemove", str(self.width // 2), str(self.height - 5))

    def kwin_bus_env(self):
        return dict(self.x_env, DBUS_SESSION_BUS_ADDRESS=self.bus[0])

    def shoot_screen(self):
        return self.shoot()

    def start_input_helper(self, cmd, env, name):
        """A process of the test's that holds the compositor's input for it (mutter_input.py, or
        mnemox_fakeinput for kwin) and takes its commands a line each."""
        self.input_helper = subprocess.Popen(cmd, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                             stderr=open(self.log(name + ".log"), "wb"), preexec_fn=die_with_parent)
        self.procs.append(self.input_helper)
        answer = self.input_helper.stdout.readline().decode(errors="replace").strip()
        if answer != "ready":
            raise Failure("%s's input could not be had: %s %s" % (self.desktop, answer, self.read(name + ".log")))

    def helper_send(self, *commands):
        for command in commands:
            self.input_helper.stdin.write(command.encode() + b"\n")
            self.input_helper.stdin.flush()
            answer = self.input_helper.stdout.readline().decode(errors="replace").strip()
            if answer != "ok":
                raise Failure("%s refused %r: %s" % (self.desktop, command, answer or "its input helper ended"))

    def helper_keys(self, strokes, delay):
        """Each stroke a list of key names, pressed in order and released in reverse: by keysym
        on mutter, by evdev code (of kwin's default US layout) on kwin."""
        def code(name):
            if self.desktop == "mutter":
                return "%#x" % (KEYSYMS.get(name.lower()) or ord(name))
            return str(EVDEV[name.lower()])
        for i, names in enumerate(strokes):
            if i:
                time.sleep(delay)
            self.helper_send(*(["key %s 1" % code(k) for k in names] + ["key %s 0" % code(k) for k in reversed(names)]))

    def xrun(self, *cmd, check=True):
        env, self.env = self.env, getattr(self, "x_env", self.env)
        try:
            return self.run(*cmd, check=check)
        finally:
            self.env = env

    def key(self, *keys):
        if not self.headless:
            self.xrun("xdotool", "key", "--delay", "60", *keys)
            return
        if self.desktop in HELPED_HEADLESS:
            self.helper_keys([key.split("+") for key in keys], 0.06)
            return
        # wtype's words for xdotool's: "alt+x" is -M alt -k x -m alt.
        cmd = ["wtype", "-d", "60"]
        for key in keys:
            *mods, name = key.split("+")
            cmd += [a for m in mods for a in ("-M", m.lower())] + ["-k", name]
            cmd += [a for m in reversed(mods) for a in ("-m", m.lower())]
        self.xrun(*self.input_tool(cmd))

    def type(self, text):
        if self.headless and self.desktop in HELPED_HEADLESS:
            self.helper_keys([[c] for c in text], 0.04)
        elif self.headless:
            self.xrun(*self.input_tool(["wtype", "-d", "40", text]))
        else:
            self.xrun("xdotool", "type", "--delay", "40", text)

    def click_at(self, x, y):
        if not self.headless:
            self.xrun("xdotool", "mousemove", str(x), str(y), "click", "1")
            return
        if self.desktop == "mutter":
            # Relative motion only, without a screen cast: first into the top left corner.
            self.helper_send("motion -100000 -100000", "motion %d %d" % (x, y), "button 272 1", "button 272 0")
            return
        if self.desktop == "kwin":
            self.helper_send("move %d %d" % (x, y), "button 272 1", "button 272 0")
            return
        # sway's seat has a cursor of its own with no pointer device: moved and pressed through
        # its IPC, as a pointer would press, it focuses (and raises) the window under it.
        seat = ["swaymsg", "seat", "seat0", "cursor"]
        self.xrun(*seat, "set", str(x), str(y))
        self.xrun(*seat, "press", "button1")
        self.xrun(*seat, "release", "button1")

    def input_tool(self, cmd):
        if self.desktop != "sway":
            raise Failure("%s's headless backend has no seat that a test can type or click on" % self.desktop)
        return cmd

    def shoot(self):
        if self.program and self.program.poll() is not None:
            raise Failure("the program ended unexpectedly (exit code %d)" % self.program.returncode)
        cmd = ["grim", "-t", "ppm", "-"] if self.headless else ["import", "-silent", "-window", "root", "-depth", "8",
                                                                  "ppm:-"]
        ppm = subprocess.run(cmd, env=getattr(self, "x_env", self.env), stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, timeout=30).stdout
        self.last_shot = Shot(ppm)
        return self.last_shot

    # -- looking at the windows --

    def x_window(self, title):
        """The shown client window of the program with exactly that title (X11), or None."""
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "mnemox"], env=self.env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30)
        for wid in reversed([int(w) for w in r.stdout.split()]):
            name = re.search(r'WM_NAME\(\w+\) = "(.*)"', self.run("xprop", "-id", str(wid), "WM_NAME", check=False))
            if name and name.group(1) == title:
                return wid
        return None

    def describe_windows(self):
        if self.wayland:
            return "; ".join('toplevel "%s"' % t.title for t in self.connection.toplevels() if not t.closed) or "none"
        return super().describe_windows()

    def wl_window(self, title):
        return self.connection.shown(title)

    def shown(self, title):
        return self.wl_window(title) if self.wayland else self.x_window(title)

    def wait_shown(self, title, what):
        return self.wait_for(what, lambda: self.shown(title), interval=0.01)

    def wait_closed(self, title, what):
        self.wait_for(what, lambda: not self.shown(title), interval=0.01)
        if self.desktop == "weston":
            # weston hands the keyboard back only once its closing animation of the dialog has
            # ended (close-animation=fade, its default); nothing the program can ask of weston 10
            # hastens that. The next keys come once the keyboard is back.
            closed = time.monotonic()
            self.wait_for("weston to hand the keyboard back", lambda: self.connection.keyboard_on(MAIN),
                          timeout=scaled(3), interval=0.01)
            self.keyboard_gaps.append(time.monotonic() - closed)

    def check_parent(self, title, what):
        if self.wayland:
            t = self.wl_window(title)
            main = self.wl_window(MAIN)
            if not t or not t.parent or not main or t.parent.index != main.index:
                raise Failure("%s: its toplevel has %s as parent, not the main window" % (
                    what, "no toplevel" if not t or not t.parent else "toplevel %r" % t.parent.title))
            return
        wid = self.x_window(title)
        prop = self.run("xprop", "-id", str(wid), "WM_TRANSIENT_FOR", check=False)
        m = re.search(r"window id # (0x[0-9a-f]+)", prop)
        if not m or int(m.group(1), 16) != self.main_id:
            raise Failure("%s: WM_TRANSIENT_FOR is %s, not the main window 0x%x" % (
                what, m.group(1) if m else "not set", self.main_id))

    def check_fixed(self, title, what):
        """No minimise or maximise for the dialog."""
        if self.wayland:
            # The sizes asked for hold from the surface's next commit on, which may come a moment
            # after the toplevel is made.
            def fixed():
                t = self.wl_window(title)
                return t if t and t.min_size and t.min_size == t.max_size and t.min_size != (0, 0) else None
            deadline = time.monotonic() + scaled(3)
            while not fixed() and time.monotonic() < deadline:
                time.sleep(0.01)
            t = self.wl_window(title)
            if not t.min_size or t.min_size != t.max_size or t.min_size == (0, 0):
                raise Failure("%s: minimum size %s and maximum size %s: not a fixed size" % (
                    what, t.min_size, t.max_size))
            return
        wid = self.x_window(title)
        actions = self.run("xprop", "-id", str(wid), "_NET_WM_ALLOWED_ACTIONS", check=False)
        if "MAXIMIZE" in actions:
            raise Failure("%s: the window manager offers to maximise it: %s" % (what, actions.strip()))
        if "MINIMIZE" in actions and self.desktop != "openbox":
            raise Failure("%s: the window manager offers to minimise it: %s" % (what, actions.strip()))

    def check_main_inside(self):
        if self.wayland:
            main = self.wl_window(MAIN)

            def fits(geometry):
                return geometry and geometry[2] <= self.logical[0] and geometry[3] <= self.logical[1]
            if not fits(main.geometry):
                raise Failure("the main window's geometry %s does not fit the %dx%d screen" % (
                    main.geometry, self.logical[0], self.logical[1]))
            self.oversized = [g for g in main.frames if not fits(g)]
            resized = wayland_trace.first_resizes(main)
            if resized:
                self.problems.append("the main window's first frame had the window geometry %s, then it drew "
                                     "itself at %s with no new size from the compositor (sizes configured: %s)" % (
                                         main.frames[0], resized[0], ", ".join(
                                         "%dx%d" % size for title, size in self.connection.configured_sizes
                                         if title == MAIN)))
            if self.desktop == "sway":
                self.check_sway_frame()
            if self.desktop in ("kwin", "plasma"):
                self.check_kwin_frame()
            return
        info = self.run("xwininfo", "-id", str(self.main_id))
        x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
        y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
        w = int(re.search(r"Width:\s+(\d+)", info).group(1))
        h = int(re.search(r"Height:\s+(\d+)", info).group(1))
        extents = re.findall(r"\d+", self.run("xprop", "-id", str(self.main_id), "_NET_FRAME_EXTENTS", check=False))
        left, right, top, bottom = (int(v) for v in extents[-4:]) if len(extents) >= 4 else (0, 0, 0, 0)
        work = [int(v) for v in re.findall(r"\d+", self.run("xprop", "-root", "_NET_WORKAREA", check=False))[:4]]
        if len(work) < 4:
            work = [0, 0, self.width, self.height]
        frame = (x - left, y - top, w + left + right, h + top + bottom)
        if (frame[0] < work[0] or frame[1] < work[1] or frame[0] + frame[2] > work[0] + work[2]
                or frame[1] + frame[3] > work[1] + work[3]):
            raise Failure("the main window's frame %dx%d+%d+%d is not inside the work area %dx%d+%d+%d" % (
                frame[2], frame[3], frame[0], frame[1], work[2], work[3], work[0], work[1]))

    def sway_node(self, title):
        """The program's window of that title in sway's tree, and the output it is on."""
        tree = json.loads(self.xrun("swaymsg", "-t", "get_tree", "-r"))

        def nodes(node, output=None):
            if node.get("type") == "output":
                output = node
            yield node, output
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                yield from nodes(child, output)
        found = [(n, o) for n, o in nodes(tree) if n.get("name") == title and n.get("pid") == self.program.pid]
        if not found:
            raise Failure("sway's tree has no window %r of the program" % title)
        return found[0]

    def box_region(self, before, with_box):
        """Where the message box is on the screen: its content as sway placed it, or as the
        screenshots show (the pixels it changed)."""
        if not (self.headless and self.desktop == "sway"):
            return box_region(before, with_box)
        # Its content only: sway draws the title bar of the window with the keyboard in another colour.
        node = self.sway_node(BOX)[0]
        r, c = node["rect"], node["window_rect"]
        x, y = max(0, r["x"] + c["x"]), max(0, r["y"] + c["y"])
        w, h = min(c["width"], self.width - x), min(c["height"], self.height - y)
        return (x, y, w, h) if w > 0 and h > 0 else None

    def check_sway_frame(self):
        """The main window's container, with its border and title bar, as sway placed it, lies
        inside its output."""
        node, output = self.sway_node(MAIN)
        r, o = node["rect"], output["rect"]
        if (r["x"] < o["x"] or r["y"] < o["y"] or r["x"] + r["width"] > o["x"] + o["width"]
                or r["y"] + r["height"] > o["y"] + o["height"]):
            raise Failure("sway placed the main window's frame at %(width)dx%(height)d+%(x)d+%(y)d" % r
                          + ", not inside its output %(width)dx%(height)d+%(x)d+%(y)d" % o)

    def check_kwin_frame(self):
        """The main window's frame, as kwin keeps it (title bar and borders), lies inside the
        screen and inside the work area that kwin gives windows there (Plasma's panel left out)."""
        windows = [w for w in full_desktops.window_list(self) if w.get("caption") == MAIN
                   and w.get("pid") == self.program.pid]
        if not windows:
            raise Failure("kwin's window list has no main window of the program")
        w = windows[0]
        self.kwin_client = w["client"]
        screen = (0, 0) + self.logical
        for room, name in ((screen, "screen"), (w["area"], "work area")):
            if not inside(w["frame"], room):
                self.problems.append("kwin holds the main window's frame at %s, not inside the %s %s" % (
                    rect_text(w["frame"]), name, rect_text(room)))

    def check_controls(self, what, min_width, count, shot=None):
        """The text boxes on the screen: count white fields at least min_width (of the design's
        pixels) wide, each whole on the screen (a box cut by the screen's edge or the window's
        bottom loses its bottom border, and its field is cut short) and inside the window."""
        if not self.can_shoot:
            return
        if not shot and not self.headless:
            # The pointer, left where the last click was, is drawn over whatever lies there now.
            self.xrun("xdotool", "mousemove", str(self.width - 2), str(self.height // 2))
        shot = shot or self.shoot()
        s = self.scale
        fields = full_desktops.white_fields(shot, min_width * s, 16 * s)
        fields = [f for f in fields if f[3] <= 24 * s]  # a box's field, not a dialog's page
        inner = getattr(self, "kwin_client", None)
        if inner:
            inner = [v * s for v in inner]
            fields = [f for f in fields if inside(f, inner)]
        if len(fields) < count:
            name = "%s-controls.png" % re.sub(r"\W+", "-", what)
            shot.save_png(os.path.join(self.shots, name))
            self.problems.append("%s: %d of the %d text boxes whole on the screen%s (white fields %s; see %s)" % (
                what, len(fields), count, " inside the window's frame" if inner else "",
                ", ".join(rect_text(f) for f in fields) or "none", name))

    def main_room(self):
        """The main window's client area on the screen (screen pixels), where the desktop tells
        it: X11's client window, kwin's client rectangle, sway's window rectangle; else None."""
        s = self.scale
        if not self.wayland:
            return x_rect(self, self.main_id)[0]
        if getattr(self, "kwin_client", None):
            return tuple(round(v * s) for v in self.kwin_client)
        if self.desktop == "sway":
            node = self.sway_node(MAIN)[0]
            r, c = node["rect"], node["window_rect"]
            return tuple(v * s for v in (r["x"] + c["x"], r["y"] + c["y"], c["width"], c["height"]))
        return None

    def check_buttons(self, what, sizes, shot, strip=True):
        """The main window's push buttons on the screen: for each designed size, as many button
        faces (silver regions inside a bevel, a little smaller than the button) as the layout has
        buttons of it, each whole on the screen and inside the window's client area where the
        desktop tells it; and the radio buttons' coloured strips, whole. In a window lower than
        its layout too (a small screen under a panel): only pictures and panels may be covered."""
        if not self.can_shoot:
            return
        s = self.scale
        room = self.main_room()

        def found(colour, size, slack):
            w, h = size
            return [r[:4] for r in full_desktops.colour_regions(shot, colour)
                    if (w - slack) * s <= r[2] <= w * s and (h - slack) * s <= r[3] <= h * s]
        wanted = [(SILVER, size, 6, sizes.count(size)) for size in sorted(set(sizes))]
        if strip:
            wanted += [(colour, size, 3, 1) for colour, size in RADIO_STRIP]
        short, outside, seen = [], [], []
        for colour, size, slack, count in wanted:
            faces = found(colour, size, slack)
            seen += faces
            outside += [f for f in faces if room and not inside(f, room)]
            if len(faces) < count:
                short.append("%d of %d %s of %dx%d" % (len(faces), count, "button faces" if colour == SILVER
                                                        else "radio strips", size[0] * s, size[1] * s))
        name = "%s-buttons.png" % re.sub(r"\W+", "-", what).strip("-")
        if outside:
            shot.save_png(os.path.join(self.shots, name))
            self.problems.append("%s: controls outside the main window's client area %s: %s (see %s)" % (
                what, rect_text(room), ", ".join(rect_text(f) for f in outside), name))
        if short:
            shot.save_png(os.path.join(self.shots, name))
            self.problems.append("%s: %s whole on the screen%s (found %s; see %s)" % (
                what, "; ".join(short), " inside the window" if room else "",
                ", ".join(rect_text(f) for f in seen) or "none", name))

    def dialog_rect(self, title, what):
        """The dialog's frame on the screen and the work area there (screen pixels), and its
        client area, as the desktop holds them: X11's frame extents and _NET_WORKAREA, kwin's
        frame and area, sway's container and output; else (None, None, None)."""
        s = self.scale
        if not self.wayland:
            wid = self.x_window(title)
            return x_rect(self, wid) if wid else (None, None, None)
        if self.desktop in ("kwin", "plasma"):
            windows = [w for w in full_desktops.window_list(self) if full_desktops.same_caption(w.get("caption"), title)
                       and w.get("pid") == self.program.pid]
            # One gone before kwin's list was read (a flash): where kwin last had it.
            w = windows[0] if windows else full_desktops.last_seen(self, title, self.program.pid)
            if not w:
                return None, None, None
            return tuple(tuple(round(v * s) for v in w[k]) for k in ("client", "frame", "area"))
        if self.desktop == "sway":
            node, output = self.sway_node(title)
            r, c, o = node["rect"], node["window_rect"], output["rect"]
            client = (r["x"] + c["x"], r["y"] + c["y"], c["width"], c["height"])
            frame = (r["x"], r["y"], r["width"], r["height"])
            return tuple(tuple(v * s for v in q) for q in (client, frame, (o["x"], o["y"], o["width"], o["height"])))
        return None, None, None

    def check_dialog(self, title, what, shot, button, client=None):
        """The dialog whole on the screen: its frame inside the screen and the work area where the
        desktop tells them, and its button's face (button: a designed size, or None for a
        message box's, Qt's own) inside its client area (or client, where the screen shows it)."""
        if not self.can_shoot:
            return
        s = self.scale
        frame = area = None
        if client is None:
            try:
                client, frame, area = self.dialog_rect(title, what)
            except (Failure, subprocess.SubprocessError):
                client = None  # gone meanwhile (a flash)
        if client is None and self.desktop == "cage":
            # cage tells no one where it puts a window: read from the screen.
            placed = self.ground_region(title, what, shot)
            if placed is None:
                return
            (client, frame), shot = placed, self.last_shot
        if client is None:
            self.title_notes.append("%s: its place on the screen unread" % what)
            return
        self.check_dialog_place(what, shot, button, client, frame, area)

    def ground_region(self, title, what, shot):
        """Where a dialog lies on the screenshot, read from the screen alone: the one place where
        a window of the size the program drew has its outer edges in a dialog's face colour (the
        program's own frame), or where a client area inside Qt's frame has them in its ground's
        colour (a dialog's face, or the flash's white), so all of it is on the screen. Looked for
        until a player would have seen it; None, with the problem told, if it does not come."""
        deadline = time.monotonic() + scaled(4)
        s = self.scale
        while True:
            t = self.wl_window(title)
            # Its window's size: the geometry it gave, or (Qt 6.8 gives none for a window without
            # Qt's frame) its fixed size.
            size = t and (t.geometry[2:] if t.geometry else t.min_size)
            if not size:
                self.title_notes.append("%s: gone before its place on the screen was read" % what)
                return None
            w, h = (v * s for v in size)
            found = [(r, r) for r in full_desktops.framed_windows(shot, SILVER, (w, h))]
            l, top, r, b = (v * s for v in QT_FRAME)
            for ground in (SILVER, WHITE) if not found else ():
                found += [((x, y, cw, ch), (x - l, y - top, w, h)) for x, y, cw, ch in
                          full_desktops.framed_windows(shot, ground, (w - l - r, h - top - b), corner=0)]
            if len(found) == 1:
                return found[0]
            if time.monotonic() > deadline:
                break
            time.sleep(0.2)
            shot = self.shoot()
        name = "%s-on-screen.png" % re.sub(r"\W+", "-", what).strip("-")
        shot.save_png(os.path.join(self.shots, name))
        self.problems.append("%s: %s its window's size %dx%d framed in its face colour on the screen (see %s)" % (
            what, "not one window of" if found else "no window of", w, h, name))
        return None

    def check_dialog_place(self, what, shot, button, client, frame, area):
        s = self.scale
        name = "%s-on-screen.png" % re.sub(r"\W+", "-", what).strip("-")
        screen = (0, 0, self.width, self.height)
        for room, where in ((screen, "screen"), (area, "work area")):
            for r, part in ((frame, "frame"), (client, "client area")):
                if room and r and not inside(r, room):
                    shot.save_png(os.path.join(self.shots, name))
                    self.problems.append("%s: its %s %s is not inside the %s %s (see %s)" % (
                        what, part, rect_text(r), where, rect_text(room), name))
        if not button:
            return
        if button == "box":
            fits = lambda r: 40 * s <= r[2] <= 160 * s and 16 * s <= r[3] <= 40 * s
        else:
            fits = lambda r: (button[0] - 6) * s <= r[2] <= button[0] * s and (button[1] - 6) * s <= r[3] <= button[1] * s
        faces = [r[:4] for r in full_desktops.colour_regions(shot, SILVER, client) if fits(r)]
        faces = [f for f in faces if inside(f, client)]
        if not faces:
            shot.save_png(os.path.join(self.shots, name))
            self.problems.append("%s: no button face%s whole inside its client area %s (see %s)" % (
                what, " of %dx%d" % (button[0] * s, button[1] * s) if button != "box" else "",
                rect_text(client), name))

    def check_title_buttons(self, t, what, without, with_dialog, fleeting=False):
        """Where the program draws its title bars: the dialog of toplevel t, found on the screen
        (with_dialog against without, a screenshot without it), shows a close button and no
        other, while the main window's title bar shows minimise, maximise and close."""
        if not self.client_drawn or t is None or not t.geometry or not t.min_size:
            return
        s = self.scale
        if self.title_bar is None:
            # The decoration's margins: the window geometry less the dialog's fixed content size,
            # as wide on each side as at the bottom; the rest is the title bar.
            w, h = t.geometry[2:]
            self.title_bar = (h - t.min_size[1]) - (w - t.min_size[0]) // 2
            if self.title_bar <= 0 and (w, h) == tuple(t.min_size):
                # A dialog shown without Qt's frame, drawing its own caption bar inside its
                # window: as high as Qt's decoration's, which the main window keeps.
                self.title_bar = OWN_CAPTION_BAR
            if self.title_bar <= 0:
                self.title_notes.append("the program's windows have no title bar of their own drawing (%s: window "
                                        "geometry %s, content %s)" % (what, t.geometry, t.min_size))
                return
            self.check_main_buttons()
        if self.title_bar <= 0:
            return
        rect = title_buttons.place(without, with_dialog, t.geometry[2:], s)
        name = "%s-title-bar.png" % re.sub(r"\W+", "-", what).strip("-")
        if not rect:
            with_dialog.save_png(os.path.join(self.shots, name))
            self.problems.append("%s: no %dx%d window on the screen to read its title bar from (see %s)" % (
                what, t.geometry[2], t.geometry[3], name))
            return
        if fleeting and self.main_buttons and title_buttons.ground(with_dialog, rect, self.title_bar, s) != \
                self.main_ground:
            # A flash that left the screen before the screenshot was done: no title bar there.
            self.title_notes.append("%s was gone from the screen before its screenshot was done" % what)
            return
        self.check_dialog(None, what, with_dialog, DIALOG_BUTTONS.get(what), client=rect)
        blobs = title_buttons.glyphs(with_dialog, rect, self.title_bar, s)
        found = title_buttons.buttons(blobs, rect, s, getattr(self, "button_pitch", None))
        shown = ", ".join(title_buttons.blob_text(b) for b in blobs) or "none"
        if not found:
            with_dialog.save_png(os.path.join(self.shots, name))
            self.problems.append("%s at %s: no close button at its title bar's right end (glyphs there: %s; "
                                 "see %s)" % (what, rect_text(rect), shown, name))
        elif len(found) > 1:
            with_dialog.save_png(os.path.join(self.shots, name))
            self.problems.append("%s at %s: its title bar shows %d buttons, minimise or maximise beside close, "
                                 "as the main window's (glyphs %s; see %s)" % (
                                     what, rect_text(rect), len(found), ", ".join(
                                         title_buttons.blob_text(b) for b in found), name))
        elif self.main_buttons:
            close, main_close = found[0], self.main_buttons[0]
            if any(abs((a[2] - a[0]) - (b[2] - b[0])) > 2 * s or abs((a[3] - a[1]) - (b[3] - b[1])) > 2 * s
                   for a, b in ((close, main_close),)):
                with_dialog.save_png(os.path.join(self.shots, name))
                self.problems.append("%s: the glyph at its title bar's right end (%s) is not the main window's "
                                     "close glyph (%s; see %s)" % (what, title_buttons.blob_text(close),
                                                                   title_buttons.blob_text(main_close), name))
        self.title_checked.append(what)

    def check_main_buttons(self):
        """The main window's title bar, on the screenshot taken once it had settled against the one
        taken before the program started: minimise, maximise and close; their spacing is the
        reach in which a dialog's buttons are looked for."""
        main = self.wl_window(MAIN)
        empty, shown = self.title_shots
        rect = title_buttons.place(empty, shown, main.geometry[2:], self.scale) if main and main.geometry else None
        if not rect:
            shown.save_png(os.path.join(self.shots, "main-title-bar.png"))
            self.problems.append("the main window's place on the screen could not be read (see main-title-bar.png)")
            return
        blobs = title_buttons.glyphs(shown, rect, self.title_bar, self.scale)
        found = title_buttons.buttons(blobs, rect, self.scale)
        if len(found) != 3:
            shown.save_png(os.path.join(self.shots, "main-title-bar.png"))
            self.problems.append("the main window at %s: its title bar shows %d button glyphs (%s), not minimise, "
                                 "maximise and close (see main-title-bar.png)" % (rect_text(rect), len(found), ", ".join(
                                     title_buttons.blob_text(b) for b in blobs) or "none"))
            return
        self.main_buttons = found
        self.main_ground = title_buttons.ground(shown, rect, self.title_bar, self.scale)
        self.button_pitch = (found[0][0] + found[0][2]) / 2 - (found[1][0] + found[1][2]) / 2

    def check_app_name(self):
        """Under GNOME Shell: the application the shell takes the main window for, whose name its
        top bar shows, is the game's own desktop entry, named as the game."""
        if self.desktop != "gnome":
            return
        windows = full_desktops.gnome_windows(self)
        if isinstance(windows, str):
            self.problems.append("GNOME Shell's windows could not be read: " + windows)
            return
        mains = [w for w in windows if w.get("title") == MAIN]
        if not mains:
            self.problems.append("GNOME Shell has no window %r (its windows: %s)" % (MAIN, windows))
            return
        app = mains[0].get("app-id", "")
        name = full_desktops.desktop_entry_name(self.compositor_env, app) if app.endswith(".desktop") else None
        if name != APP_NAME:
            self.problems.append("GNOME Shell's top bar names the program %r, not %r (the shell's application "
                                 "%r, the window's app id %r)" % (name or mains[0].get("wm-class"), APP_NAME, app,
                                                                  mains[0].get("wm-class")))

    def check_app_icon(self):
        """Under KDE Plasma: the game's own icon (its cyan ground) where Plasma draws a window's
        icon, at the left of the main window's title bar and on its task bar in the panel."""
        if self.desktop != "plasma" or not self.can_shoot:
            return
        s = self.scale
        mains = [w for w in full_desktops.window_list(self) if w.get("caption") == MAIN and w.get("pid") == self.program.pid]
        if not mains:
            self.problems.append("kwin holds no main window to find its icon on")
            return
        shot = self.shoot()
        frame = [round(v * s) for v in mains[0]["frame"]]
        area = [round(v * s) for v in mains[0]["area"]]
        icon = 16 * s * 16 * s // 4  # a quarter of the smallest icon Plasma draws
        places = (("the main window's title bar", (frame[0], frame[1], 48 * s, 34 * s)),
                  ("the panel", (0, area[1] + area[3], self.width, self.height - area[1] - area[3])))
        for where, rect in places:
            found = full_desktops.count_near(shot, ICON_GROUND, rect)
            if found < icon:
                name = "icon-%s.png" % re.sub(r"\W+", "-", where).strip("-")
                shot.save_png(os.path.join(self.shots, name))
                self.problems.append("%s %s shows no icon of the game's (%d of its cyan pixels, not %d; see %s)" % (
                    where, rect_text(rect), found, icon, name))

    def check_not_urgent(self, what):
        if self.desktop != "sway":
            return
        node = self.sway_node(MAIN)[0]
        if node.get("urgent"):
            self.problems.append("sway marks the main window urgent by %s" % what)

    def check_activations(self):
        """The program asks to come forward at most once for each dialog it shows and once for
        each return to the main window after one."""
        if not self.wayland:
            return
        dialogs = [t for t in self.connection.toplevels() if t.title != MAIN and t.drawn]
        if self.connection.activations > 2 * len(dialogs):
            self.problems.append("the program made %d activation requests in one game, with %d dialogs shown "
                                 "(at most %d)" % (self.connection.activations, len(dialogs), 2 * len(dialogs)))
        stale = ["%r %s then %s" % (t.title, t.frames[0], wayland_trace.first_resizes(t)[0])
                 for t in self.connection.toplevels() if t.title != MAIN and wayland_trace.first_resizes(t)]
        if stale:
            self.problems.append("dialogs whose first frame had another window geometry than the one they settled "
                                 "on: " + "; ".join(stale))

    def settled(self, what, seconds=1.0):
        """Waits until nothing has been drawn for a while: longer on a busy machine."""
        time.sleep(scaled(seconds))


# --- the story -----------------------------------------------------------------------------------


def x_rect(s, wid):
    """An X11 window's client rectangle, its frame (with _NET_FRAME_EXTENTS) and the work area."""
    info = s.run("xwininfo", "-id", str(wid))
    x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
    y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
    w = int(re.search(r"Width:\s+(\d+)", info).group(1))
    h = int(re.search(r"Height:\s+(\d+)", info).group(1))
    extents = re.findall(r"\d+", s.run("xprop", "-id", str(wid), "_NET_FRAME_EXTENTS", check=False))
    left, right, top, bottom = (int(v) for v in extents[-4:]) if len(extents) >= 4 else (0, 0, 0, 0)
    work = [int(v) for v in re.findall(r"\d+", s.run("xprop", "-root", "_NET_WORKAREA", check=False))[:4]]
    if len(work) < 4:
        work = [0, 0, s.width, s.height]
    return (x, y, w, h), (x - left, y - top, w + left + right, h + top + bottom), tuple(work)


def inside(r, room):
    return r[0] >= room[0] and r[1] >= room[1] and r[0] + r[2] <= room[0] + room[2] and r[1] + r[3] <= room[1] + room[3]


def rect_text(r):
    return "%dx%d+%d+%d" % (r[2], r[3], r[0], r[1])


def box_region(before, with_box):
    """The bounding box of the pixels that the message box changed."""
    xs, ys = [], []
    for y in range(0, with_box.height, 2):
        for x in range(0, with_box.width, 2):
            if before.pixel(x, y) != with_box.pixel(x, y):
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


def same_share(a, b, rect):
    x0, y0, w, h = rect
    total = same = 0
    for y in range(y0, y0 + h, 2):
        for x in range(x0, x0 + w, 2):
            total += 1
            same += a.pixel(x, y) == b.pixel(x, y)
    return same / total if total else 0.0


def open_dialog(s, title, what, *keys):
    if keys:
        s.key(*keys)
    s.wait_shown(title, what)
    s.check_parent(title, what)
    s.check_fixed(title, what)


def close_then_key(s, title, what, close_keys, next_keys, opens):
    """Closes the dialog, and 50 ms after it has gone the next keys must reach the main window."""
    s.key(*close_keys)
    s.wait_closed(title, what + " to close")
    time.sleep(AFTER_CLOSE)
    s.key(*next_keys)
    s.wait_shown(opens, "the keys typed %d ms after %s closed to reach the main window" % (AFTER_CLOSE * 1000, what))


def play(s):
    s.step = "installing"
    binary = s.binary = install(s.args.cmake, s.args.build, s.work)
    s.step = "starting " + s.desktop
    s.start()
    if s.headless and s.desktop not in SEATED_HEADLESS:
        return play_unseated(s, binary)
    if not s.wayland:
        s.step = "watching the first frames"
        s.frames = subprocess.Popen([s.args.first_frames], env=s.env, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        if s.frames.stdout.readline().strip() != b"ready":
            raise Failure("the first-frame watcher did not start")
        s.procs.append(s.frames)
    empty = s.shoot() if s.client_drawn else None  # the screen before the program's windows
    s.step = "starting the program"
    s.start_program(binary)
    s.step = "waiting for the main window"
    main = s.wait_shown(MAIN, "the main window")
    if not s.wayland:
        s.main_id = main
    s.settled("the main window", 1.5)
    s.check_main_inside()
    s.check_app_name()
    s.check_app_icon()
    before = s.shoot() if s.can_shoot else None
    if s.client_drawn:
        s.title_shots = (empty, before)

    s.step = "the message box"
    open_dialog(s, BOX, "the message box", "Tab", "Tab", "Tab", "Tab", "Down")
    s.settled("the message box")
    if s.can_shoot:
        with_box = s.shoot()
        region = s.box_region(before, with_box)
        if not region:
            raise Failure("the message box is not on the screen")
        s.step = "the message box's title bar"
        s.check_title_buttons(s.wl_window(BOX), "the message box", before, with_box)
        s.title_shots = None
        if not s.client_drawn:
            s.check_dialog(BOX, "the message box", with_box, "box")
    # A click on the main window, away from the box.
    s.click_at(max(2, s.width // 12), s.height - max(8, s.height // 12))
    s.settled("after the click")
    after = s.shoot() if s.can_shoot else None
    share = same_share(with_box, after, region) if after else 1.0
    if share < 0.95:
        after.save_png(os.path.join(s.shots, "after-click.png"))
        raise Failure("after a click on the main window only %.0f%% of the message box's region %s is unchanged"
                      % (100 * share, region))
    s.step = "Enter in the message box, then Tab and Enter in the main window"
    close_then_key(s, BOX, "the message box", ["Return"], ["Tab", "Return"], HELP)

    s.step = "Help"
    s.check_parent(HELP, "Help")
    s.check_fixed(HELP, "Help")
    time.sleep(scaled(2.5))  # long enough for its first frame to be compared, whatever its caret does
    with_help = (s.wl_window(HELP), s.shoot()) if s.client_drawn else None
    if s.can_shoot and not s.client_drawn:
        s.check_dialog(HELP, "Help", s.shoot(), HELP_FACE)
    close_then_key(s, HELP, "Help", ["alt+x"], ["Return"], HELP)
    s.settled("Help again")  # given the keyboard, as a player sees it come up before typing to it
    s.key("alt+x")
    s.wait_closed(HELP, "Help to close")
    if with_help:
        s.settled("the main window after Help")
        s.check_title_buttons(with_help[0], "Help", s.shoot(), with_help[1])
        with_help = None

    s.step = "typing four sentences"
    if s.wayland:
        # As a player types once he sees Help gone: a compositor keeps the keys it gets before it
        # has given the keyboard back to anyone (the keys right after a closing are checked above).
        s.wait_for("the keyboard back at the main window", lambda: s.connection.keyboard_on(MAIN), interval=0.01)
    s.key("Tab", "Return")  # from Help round to the first "Click Me"
    for row, sentence in enumerate(SENTENCES, start=1):
        time.sleep(0.3)
        if s.can_shoot:
            s.settled("row %d's box" % row, 0.5)
            s.check_controls("row %d's box, empty" % row, 505, 1)
            s.check_buttons("row %d's box, empty" % row, ROW_BUTTONS + [HELP_FACE], s.last_shot)
        s.type(sentence)
        if row < 4:
            s.key(*(["shift+Tab"] * (4 - row)), "Return")
    s.key("Tab")
    s.step = "the flashes"
    open_dialog(s, FLASH, "the Shuffling Words flash", "Down")
    with_flash = shoot_flash(s)
    if s.can_shoot and not s.client_drawn:
        if s.wayland:
            flash_drawn(s)
        s.check_dialog(FLASH, "the flash", s.shoot(), None)
    s.wait_closed(FLASH, "the flash to close")
    s.settled("the answer box")
    answer_box = s.shoot() if s.can_shoot else None
    s.check_controls("the main window with the answer box", 560, 1, answer_box)
    if answer_box:
        s.check_buttons("the main window with the answer box", ROW_BUTTONS + [ENTER_MATCH, HELP_FACE], answer_box)
    for number in range(1, 5):
        time.sleep(AFTER_CLOSE)
        s.type("not it")
        s.key("Return")
        if number < 4:
            open_dialog(s, FLASH, "the flash of answer %d" % number)
            with_flash = with_flash or shoot_flash(s)
            s.wait_closed(FLASH, "the flash to close")
    s.step = "the score"
    s.wait_for("the score dialog", lambda: s.shown(SCORE), interval=0.01)
    s.check_parent(SCORE, "the score dialog")
    s.check_fixed(SCORE, "the score dialog")
    s.settled("the score")
    s.check_not_urgent("the score")
    with_score = (s.wl_window(SCORE), s.shoot()) if s.client_drawn else None
    if s.can_shoot and not s.client_drawn:
        s.check_dialog(SCORE, "the score", s.shoot(), HELP_FACE)
    s.key("Return")
    s.wait_closed(SCORE, "the score to close")
    if s.client_drawn:
        s.step = "the title bars of the flash and the score"
        if with_flash:
            s.check_title_buttons(with_flash[0], "the flash", answer_box, with_flash[1], fleeting=True)
        else:
            s.title_notes.append("no flash was still up when its screenshot was taken: its title bar unread")
        s.settled("the main window after the score")
        s.check_title_buttons(with_score[0], "the score", s.shoot(), with_score[1])
        with_flash = with_score = answer_box = None
    if not s.wayland:
        # Read before the minimising below maps the windows anew, one over the other.
        time.sleep(1.0)
        check_first_frames(s)

    if s.desktop == "openbox":
        s.step = "minimising Help under openbox"
        info = s.run("xwininfo", "-id", str(s.main_id))
        x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
        y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
        hx, hy, hw, hh = play_game.HELP_BUTTON
        # The layout moved by half the extra room, in the desktop's units (the scale's).
        (lw, lh), k = s.logical, s.scale
        dx, dy = ((lw - 640) // 2, (lh - 480) // 2) if lw != 640 else (0, 0)
        s.click_at(x + (dx + hx + hw // 2) * k, y + (dy + hy + hh // 2) * k)
        wid = s.wait_shown(HELP, "Help")
        s.run("xdotool", "windowminimize", str(wid))
        s.wait_for("the main window to go with Help", lambda: "Iconic" in s.run(
            "xprop", "-id", str(s.main_id), "WM_STATE", check=False))
        s.run("xdotool", "windowactivate", str(s.main_id), check=False)
        s.wait_for("Help to come back with the main window", lambda: "Normal" in s.run(
            "xprop", "-id", str(wid), "WM_STATE", check=False))
        s.key("alt+x")
        s.wait_closed(HELP, "Help to close")

    s.step = "ending the program"
    time.sleep(0.3)
    if s.wayland:
        # A busy compositor may take a while to hand the keyboard back after the last dialog; the
        # keys right after a closing are checked above, here only the ending is.
        s.wait_for("the keyboard back at the main window", lambda: s.connection.keyboard_on(MAIN), interval=0.01)
    s.key("alt+F4")
    try:
        code = s.program.wait(WAIT)
    except subprocess.TimeoutExpired:
        raise Failure("the program is still running %.0f s after Alt+F4 (%s)" % (WAIT, play_game.machine_load())
                      + play_game.stacks(s.program))
    if code != 0:
        raise Failure("the program ended with exit code %d" % code)
    s.check_activations()


def play_unseated(s, binary):
    """On a headless backend with no seat that the test can drive: the main window, its size,
    and the end a closing session gives it."""
    s.step = "starting the program"
    s.start_program(binary)
    s.step = "waiting for the main window"
    s.wait_for("the main window to be configured and drawn", lambda: (s.wl_window(MAIN) or NOT_DRAWN).drawn)
    s.settled("the main window", 1.5)  # as in the story: the size it settles on is checked
    s.check_main_inside()
    s.step = "ending the program as a closing session does"
    time.sleep(0.5)
    s.program.send_signal(signal.SIGTERM)
    try:
        code = s.program.wait(WAIT)
    except subprocess.TimeoutExpired:
        raise Failure("the program is still running %.0f s after SIGTERM (%s)" % (WAIT, play_game.machine_load())
                      + play_game.stacks(s.program))
    if code != -signal.SIGTERM:
        raise Failure("the program ended with exit code %d, not by the SIGTERM it was sent" % code)


def flash_drawn(s):
    """The flash's toplevel, once the program has drawn it (or closed it already)."""
    t = s.wl_window(FLASH)
    # The trace read on as it grows: the flash may be drawn a while after its title is set.
    s.wait_for("the flash drawn", lambda: s.connection.update() and (t.drawn or t.closed), interval=0.01)
    return t


def shoot_flash(s):
    """The flash's toplevel and a screenshot with it, once the desktop has shown it (any opening
    animation over), or None if it was gone before the screenshot was done."""
    if not s.client_drawn:
        return None
    t = flash_drawn(s)
    time.sleep(0.4)
    shot = s.shoot()
    s.connection.update()
    return None if t.closed or t.unmapped else (t, shot)


def check_first_frames(s):
    s.step = "comparing each window's first frame with its settled one"
    s.frames.terminate()
    lines = s.frames.communicate(timeout=10)[0].decode(errors="replace").splitlines()
    with open(s.log("first-frames.log"), "w") as f:
        f.write("\n".join(lines) + "\n")
    showings = [re.match(r'showing "(.*)" (\d+x\d+): (.*)$', line) for line in lines]
    showings = [m for m in showings if m]
    def caret(verdict):
        """A difference no larger than a text caret, which blinks on."""
        m = re.search(r"within (\d+)x(\d+)\+", verdict)
        return bool(m) and int(m.group(1)) <= 2 and int(m.group(2)) <= 24
    stale = [m.group(0) for m in showings if "equals" not in m.group(3) and not caret(m.group(3))]
    if stale:
        raise Failure("stale first frames:\n" + "\n".join(stale))
    seen = {m.group(1) for m in showings}
    missing = [t for t in (MAIN, BOX, HELP, FLASH, SCORE) if t not in seen]
    if missing:
        raise Failure("no first frame read of %s; read: %s" % (", ".join('"%s"' % t for t in missing),
                                                              "; ".join(m.group(0) for m in showings)))
    s.first_frames = len(showings)


def main():
    def options(parser):
        parser.add_argument("--desktop", required=True, choices=X11_DESKTOPS + WAYLAND_DESKTOPS)
        parser.add_argument("--first-frames", required=True, help="the first-frame watcher (mnemox_firstframes)")
        parser.add_argument("--backend", choices=("x11", "headless"), default="x11",
                            help="a Wayland compositor's backend: nested in an Xvfb, or headless")
        parser.add_argument("--scale", type=int, default=1, help="the desktop's output scale")
        parser.add_argument("--fake-input", help="kwin's fake-input client (mnemox_fakeinput), for headless kwin")
    # The last resort comes well before ctest's TIMEOUT, so that the run still ends its processes.
    s = play_game.new_session(__doc__, LAST_RESORT, session=Desktop, options=options)
    os.makedirs(s.shots, exist_ok=True)
    started = time.monotonic()
    try:
        play(s)
    except (Failure, subprocess.SubprocessError, OSError) as e:
        play_game.stopping()
        print("FAILED under %s while %s: %s" % (s.desktop, s.step, e))
        for problem in s.problems:
            print("FAILED before: " + problem)
        if s.last_shot:
            path = os.path.join(s.shots, "failure.png")
            s.last_shot.save_png(path)
            print("last screenshot: %s" % path)
        s.stop()
        for name in (s.desktop + ".log", "mnemox.log"):
            text = s.read(name)
            if text:
                print("--- %s (end) ---\n%s" % (name, text[-3000:]))
        for problem in play_game.finish_run(s.user):
            print("FAILED at the end: " + problem)
        return 1
    finally:
        play_game.stopping()
        s.stop()
    for note in s.title_notes:
        print("note: " + note)
    problems = s.problems + play_game.finish_run(s.user)
    for problem in problems:
        print("FAILED at the end: " + problem)
    if problems:
        return 1
    if s.title_checked:
        print("title bars read: %s with close alone; the main window's with minimise, maximise and close" % ", ".join(
            s.title_checked))
    if getattr(s, "first_frames", None):
        print("%d showings, each first frame equal to its settled one (see first-frames.log)" % s.first_frames)
    if s.oversized:
        print("note: the main window's first %d frame(s) were drawn larger than the %dx%d screen (%s) before it "
              "fitted" % (len(s.oversized), s.width, s.height, ", ".join("%dx%d" % g[2:] for g in s.oversized)))
    if s.keyboard_gaps:
        print("weston handed the keyboard back %s s after the dialogs closed" % ", ".join(
            "%.2f" % g for g in s.keyboard_gaps))
    if s.headless and s.desktop not in SEATED_HEADLESS:
        print("under %s's headless backend the main window fitted the %dx%d screen and the program ended by "
              "SIGTERM; it has no seat to play on" % (s.desktop, s.width, s.height))
        return 0
    print("under %s (%s) every dialog was owned by the main window, the box %s a click, "
          "keys 50 ms after each closing%s reached the main window, a whole game played in %.0f s" % (
              s.desktop, ("Wayland, headless" if s.headless else "Wayland") if s.wayland else "X11",
              "stayed in front of" if s.can_shoot else "(its screen unread) took Enter after",
              " (once weston had handed the keyboard back)" if s.keyboard_gaps else "", time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
