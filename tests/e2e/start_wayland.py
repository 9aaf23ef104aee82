#!/usr/bin/env python3
"""Starts the installed Mnemox in a Wayland session, looks at its main window there and ends it.

    start_wayland.py --cmake CMAKE --build BUILD_DIR --work WORK_DIR [--backend headless|x11]

The session is weston with its pixman renderer, one 640 x 480 output and the desktop shell (no
panel), on a socket in a private runtime directory (mode 0700) of its own under /tmp (so that the
socket's path stays within the length a socket's path may have, wherever WORK_DIR is), with no X server for
the program. The program is installed with `cmake --install` into a scratch prefix and started from
there with QT_QPA_PLATFORM=wayland and WAYLAND_DEBUG=1, so that its side of the connection is
traced (and read by wayland_trace.py). It passes when
- the traced requests give a toplevel titled "Mnemox", whose surface gets a buffer attached and
  committed after the compositor has configured it;
- weston's own screenshot (weston-screenshooter) shows the main window in its designed colours:
  the blue banner at its designed size, and around it, at their designed places, the lime and
  purple marks of rows 2 and 4, the green notice and the gray window;
- the program ends as it is asked to, and by nothing else.

The backends differ in how the program is asked to end:
- headless (the default): weston's headless backend has no seat, so nothing in that session can
  press a key or a window's close button. The program is sent SIGTERM, as a closing session
  sends it, and must die of that signal (a crash, an abort or a sanitizer report would end it
  otherwise) with nothing on its output but the protocol trace.
- x11: weston's X11 backend, its window on an Xvfb of its own that only weston talks to; weston's
  seat then takes real X input. Alt+F4, typed with xdotool, reaches the program through its
  Wayland keyboard: the main window closes and the program must end with exit code 0.

The session and the program are ended whatever happens, and nothing they started is left
running (run_processes.py).
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written next to the sources
import play_game  # noqa: E402
import run_processes  # noqa: E402
import wayland_trace  # noqa: E402
from play_game import (BANNER, BLUE, GRAY, GREEN, LIME, NOTICE, PURPLE, ROW2_MARK, ROW4_MARK, WAIT, Shot, all_of,
                       die_with_parent, install, machine_load, mostly, wait)
from story import Failure, print_log_ends, run_story

SOCKET = "mnemox-test"


class Session(play_game.WorkFolder):
    def __init__(self, args):
        self.args = args
        self.work = os.path.abspath(args.work)
        self.runtime = None
        self.shots = os.path.join(self.work, "shots")
        self.weston = None
        self.program = None
        self.x = None  # the X session weston's X11 backend draws on
        self.step = "start-up"

    def base_env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "WAYLAND_", "XDG_", "DBUS_")) and k != "DISPLAY"}
        env["XDG_RUNTIME_DIR"] = self.runtime
        return env

    def start_weston(self):
        self.runtime = run_processes.private_folder("mnemox-wayland-")  # made with mode 0700
        env = self.base_env()
        if self.args.backend == "x11":
            self.x = play_game.Session(argparse.Namespace(work=os.path.join(self.work, "x11"), screen=(640, 480)))
            os.makedirs(self.x.work)
            self.x.start_x()
            # Where weston's window will be, so that the pointer is in it from the start.
            self.x.run("xdotool", "mousemove", "630", "470")
            env.update(DISPLAY=self.x.env["DISPLAY"], XAUTHORITY=self.x.env["XAUTHORITY"])
        # The desktop shell without its panel, which would stand over the top of a window as large
        # as the screen; --debug offers the screenshooter protocol that weston-screenshooter needs.
        config = self.log("weston.ini")
        with open(config, "w") as f:
            f.write("[shell]\npanel-position=none\n")
        self.weston = subprocess.Popen(
            ["weston", "--backend=%s-backend.so" % self.args.backend, "--use-pixman", "--width=640", "--height=480",
             "--shell=desktop-shell.so", "--socket=" + SOCKET, "--idle-time=0", "--config=" + config, "--debug",
             "--log=" + self.log("weston.log")],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=die_with_parent)
        socket = os.path.join(self.runtime, SOCKET)

        def made():
            if self.weston.poll() is not None:
                raise Failure("weston ended at start (exit code %d):\n%s" % (self.weston.returncode,
                                                                             self.read("weston.log")))
            return os.path.exists(socket)
        wait("weston's socket", made)

    def client_env(self):
        env = self.base_env()
        env["WAYLAND_DISPLAY"] = SOCKET
        return env

    def start_program(self, binary):
        env = self.client_env()
        env.update(QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="1")
        if "ASAN_OPTIONS" in env:
            # The sanitizer build: whole stacks for its leak report, which LSAN_OPTIONS's
            # suppressions match against frames of Qt's Wayland client.
            supp = os.path.join(os.path.dirname(os.path.abspath(__file__)), "asan.supp")
            env["ASAN_OPTIONS"] += ":suppressions='%s':fast_unwind_on_malloc=0" % supp
        with open(self.log("mnemox.log"), "wb") as out:
            self.program = subprocess.Popen([binary], cwd=self.work, env=env, stdout=out, stderr=subprocess.STDOUT,
                                            preexec_fn=die_with_parent)

    def program_running(self):
        if self.program.poll() is not None:
            raise Failure("the program ended by itself (exit code %d)" % self.program.returncode)

    def stop(self):
        play_game.end_processes(self.program, self.weston, self.x and self.x.xvfb)
        if self.runtime:
            shutil.rmtree(self.runtime, ignore_errors=True)

    def report_failure(self):
        """What the session shows of a failure: where the screenshots are, and the ends of weston's
        log and of the program's output with its protocol trace."""
        print("screenshots: %s" % self.shots)
        print_log_ends(self, ["weston.log", "mnemox.log"], 4000)

    def program_output(self):
        """What the program wrote besides its protocol trace."""
        return "\n".join(line for line in self.read("mnemox.log").splitlines() if line and not line.startswith("["))

    def screenshot(self):
        """weston's screenshot of the output, or None when it has written none."""
        before = set(os.listdir(self.shots))
        subprocess.run(["weston-screenshooter"], cwd=self.shots, env=self.client_env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=30)
        new = sorted(set(os.listdir(self.shots)) - before)
        if not new:
            return None
        path = os.path.join(self.shots, new[-1])
        ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, timeout=30).stdout
        return Shot(ppm)


def toplevel_shown(connection):
    """The reason the trace shows no buffer committed to a configured toplevel "Mnemox", or None."""
    titled = [t for t in connection.toplevels() if t.title == "Mnemox"]
    if not titled:
        return 'no toplevel titled "Mnemox" yet (%d messages in the trace)' % connection.messages
    toplevel = titled[0]
    if toplevel.surface is None:
        return "the toplevel's xdg_surface has no wl_surface"
    if not toplevel.configured:
        return "the toplevel was never configured"
    if not toplevel.drawn:
        return "no buffer attached and committed to the toplevel's surface after its configure"
    return None


def main_window_checks(shot):
    """The reasons the screenshot does not show the main window as designed (empty when it does)."""
    blue = [(x, y) for y in range(shot.height) for x in range(shot.width) if shot.pixel(x, y) == BLUE]
    if not blue:
        return ["no blue banner on the screen"]
    left, top = min(x for x, _ in blue), min(y for _, y in blue)
    width, height = max(x for x, _ in blue) - left + 1, max(y for _, y in blue) - top + 1
    if (width, height) != BANNER[2:]:
        return ["the blue on the screen spans %dx%d at %d,%d, not the banner's %dx%d" % (
            width, height, left, top, BANNER[2], BANNER[3])]
    # The client area's origin on the screen, from the banner's designed place.
    ox, oy = left - BANNER[0], top - BANNER[1]

    def place(rect):
        return (rect[0] + ox, rect[1] + oy, rect[2], rect[3])
    checks = [
        mostly(place(BANNER), BLUE, 0.5, "the blue banner"),
        all_of(place(ROW2_MARK), LIME, "the lime mark under the 2"),
        all_of(place(ROW4_MARK), PURPLE, "the purple mark under the 4"),
        mostly(place(NOTICE), GREEN, 0.5, "the green notice"),
        all_of(place((0, 0, 10, 320)), GRAY, "the gray margin left of the rows"),
    ]
    return [r for r in (check(shot) for check in checks) if r]


def run(s):
    os.makedirs(s.shots)
    s.step = "installing"
    binary = install(s.args.cmake, s.args.build, s.work)
    s.step = "starting weston"
    s.start_weston()
    s.step = "starting the program"
    s.start_program(binary)

    s.step = "waiting for the main window on the connection"
    connection = wayland_trace.Connection(s.log("mnemox.log"))

    def drawn():
        s.program_running()
        return toplevel_shown(connection) or True
    wait("the main window on the connection", drawn, interval=0.1)

    s.step = "looking at weston's screenshot"

    def screen():
        s.program_running()
        shot = s.screenshot()
        reasons = main_window_checks(shot) if shot else ["weston-screenshooter wrote no picture"]
        return "the screen does not show the main window: " + "; ".join(reasons) if reasons else True
    wait("the main window on weston's screenshot", screen, interval=0.2)

    s.step = "ending the program"
    code = None
    if s.args.backend == "x11":
        # The pointer over weston's window gives it the X keyboard, and weston gives its keyboard
        # to the program's window, which it has activated. Weston may take the keyboard a moment
        # after the pointer has come: a press it did not see yet is made again.
        expected, asked = 0, "Alt+F4"
        s.x.run("xdotool", "mousemove", "630", "470")

        def ended():
            s.x.key("alt+F4")
            try:
                return (s.program.wait(2),)
            except subprocess.TimeoutExpired:
                return "the program still runs"
        try:
            code = wait("the program to end on Alt+F4", ended)[0]
        except Failure as e:
            raise Failure(str(e) + play_game.stacks(s.program))
    else:
        expected, asked = -signal.SIGTERM, "SIGTERM"
        s.program.send_signal(signal.SIGTERM)
        try:
            code = s.program.wait(WAIT)
        except subprocess.TimeoutExpired:
            raise Failure("the program is still running %.0f s after SIGTERM (%s)" % (WAIT, machine_load())
                          + play_game.stacks(s.program))
    if code != expected:
        raise Failure("the program ended with %s after %s" % (
            "exit code %d" % code if code >= 0 else "signal %d" % -code, asked))
    other = [line for line in s.read("mnemox.log").splitlines() if line and not line.startswith("[")]
    if other:
        raise Failure("the program wrote more than its protocol trace:\n" + "\n".join(other[:40]))
    return asked


def main():
    # The last resort comes well before ctest's TIMEOUT (300 s), so that the run still ends its processes.
    return run_story(__doc__, run, lambda s, asked, seconds: (
        'the main window "Mnemox" was shown on Wayland (weston, %s backend), seen on weston\'s screenshot, '
        'and ended by %s' % (s.args.backend, asked)), session_class=Session, last_resort=240, screen=False,
        options=lambda parser: parser.add_argument("--backend", choices=("headless", "x11"), default="headless"))


if __name__ == "__main__":
    sys.exit(main())
