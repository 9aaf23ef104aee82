#!/usr/bin/env python3
"""Starts the installed Mnemox in surroundings a desktop does not always give, and ends it.

    start_clean.py --cmake CMAKE --build BUILD_DIR --work WORK_DIR

Each start is on one Xvfb server (no window manager), with a fresh, empty home directory and a
fresh, empty runtime directory of its own (under /tmp, so that the sockets in it stay within the
length a socket's path may have, and with a blank and accented letters in its name, as a user's
folders may have):
- with standard error closed, and with standard input, output and error all closed: the program
  must still map its main window (a closed standard stream would otherwise be taken by the X
  connection, and the first warning written into it);
- with no session bus at all: the program must not start one (dbus-launch would write under
  $HOME/.dbus and leave a bus daemon running);
- with a session bus, named in DBUS_SESSION_BUS_ADDRESS, and with one at $XDG_RUNTIME_DIR/bus:
  the program must connect to it (the accessibility bridge talks to screen readers through it);
- with no runtime directory (XDG_RUNTIME_DIR unset): the program must say nothing about it and
  leave nothing under TMPDIR.

Each time the main window must be mapped, Alt+F4 must end the program with exit code 0, nothing
may have been written under the home or runtime directory, and no process may be left that the
program started (found by the home directory in its environment). A font cache that fontconfig
writes in the home directory because the system's cache is stale (fonts installed without
fc-cache having run since) is not the program's doing: fc-list is run in the same home first, and
what it writes there is not counted.
"""

import os
import re
import signal
import subprocess
import shutil
import sys
import tempfile
import time

from play_game import WAIT, Session, die_with_parent, install, stacks
from story import Failure, run_story


def files_under(directory):
    return sorted(os.path.relpath(os.path.join(root, name), directory)
                  for root, dirs, files in os.walk(directory) for name in dirs + files)


# What a D-Bus address may hold as it is; every other byte is written %xx.
BUS_ADDRESS_PLAIN = frozenset(b"-_/.\\*0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")


def bus_address(path):
    """The address of the unix socket at path, escaped as D-Bus addresses are."""
    return "unix:path=" + "".join(chr(b) if b in BUS_ADDRESS_PLAIN else "%%%02x" % b for b in os.fsencode(path))


def processes_with(variable):
    """The processes (pid, command) whose environment holds variable (b"NAME=value")."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                if variable in f.read().split(b"\0"):
                    with open("/proc/%s/cmdline" % pid, "rb") as c:
                        found.append((int(pid), c.read().replace(b"\0", b" ").decode(errors="replace").strip()))
        except OSError:
            pass
    return found


class Start:
    """One start of the program with its own home and runtime directories."""

    def __init__(self, session, binary, name, streams="", runtime_dir=True):
        self.session = session
        self.binary = binary
        self.name = name
        self.streams = streams  # shell redirections, e.g. "2>&-"
        self.dir = os.path.join(session.work, name)
        self.home = os.path.join(self.dir, "home")
        self.tmp = os.path.join(self.dir, "tmp")
        for d in (self.home, self.tmp):
            os.makedirs(d, mode=0o700)
        self.runtime = tempfile.mkdtemp(prefix="mnemox runtime é ")
        self.env = dict(session.env, HOME=self.home, XDG_RUNTIME_DIR=self.runtime, TMPDIR=self.tmp)
        if not runtime_dir:
            del self.env["XDG_RUNTIME_DIR"]
        self.bus = None
        self.bus_files = set()  # what the private bus itself keeps in the runtime directory
        self.program = None

    def start_bus(self, in_runtime_dir):
        """A private session bus, at $XDG_RUNTIME_DIR/bus or named in DBUS_SESSION_BUS_ADDRESS."""
        bus_dir = os.path.join(self.runtime, "bus dir")
        os.makedirs(bus_dir)
        path = os.path.join(self.runtime if in_runtime_dir else bus_dir, "bus")
        address = bus_address(path)
        config = os.path.join(bus_dir, "session.conf")
        with open(config, "w") as f:
            f.write('<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"'
                    ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
                    "<busconfig><type>session</type><listen>%s</listen>"
                    '<policy context="default"><allow send_destination="*" eavesdrop="true"/>'
                    '<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>\n' % address)
        self.bus = subprocess.Popen(["dbus-daemon", "--nofork", "--config-file=" + config],
                                    env=dict(self.env, HOME=bus_dir), stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
        self.session.wait_for("the private bus", lambda: os.path.exists(path))
        if not in_runtime_dir:
            self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.bus_address = address
        self.bus_files = {f for f in files_under(self.runtime)}

    def bus_peers(self):
        """The process ids of the private bus's clients."""
        def call(*args):
            return subprocess.run(["dbus-send", "--bus=" + self.bus_address, "--print-reply",
                                   "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus"] + list(args),
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30).stdout.decode()
        pids = set()
        for name in re.findall(r'string "(:[0-9.]+)"', call("org.freedesktop.DBus.ListNames")):
            m = re.search(r"uint32 (\d+)", call("org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + name))
            if m:
                pids.add(int(m.group(1)))
        return pids

    def run(self, expect_on_bus=False):
        s = self.session
        s.step = self.name
        subprocess.run(["fc-list"], env=self.env, stdout=subprocess.DEVNULL, check=True, timeout=60)
        font_cache = files_under(self.home)
        if font_cache:
            print("%s: the system's font cache is stale (fontconfig wrote %s; run fc-cache as root): "
                  "not counted" % (self.name, ", ".join(font_cache)))
        log = open(os.path.join(self.dir, "mnemox.log"), "wb")
        # The shell closes the streams, then becomes the program.
        self.program = subprocess.Popen(["/bin/sh", "-c", 'exec "$0" ' + self.streams, self.binary],
                                        cwd=self.dir, env=self.env, stdout=log, stderr=subprocess.STDOUT,
                                        preexec_fn=die_with_parent)
        s.program = self.program
        s.wait_for('the main window "Mnemox"', lambda: s.window_named("Mnemox") or (
            "the program ended with exit code %d" % self.program.returncode if self.program.poll() is not None
            else None))
        if expect_on_bus:
            s.wait_for("the program on the private session bus", lambda: self.program.pid in self.bus_peers())
        # With no window manager the key goes to the window under the pointer, once it is ready.
        s.run("xdotool", "mousemove", "300", "200")
        deadline = time.monotonic() + WAIT
        while self.program.poll() is None:
            if time.monotonic() > deadline:
                raise Failure("the program is still running %.0f s after Alt+F4" % WAIT + stacks(self.program))
            s.key("alt+F4")
            try:
                self.program.wait(2)
            except subprocess.TimeoutExpired:
                pass
        if self.program.returncode != 0:
            raise Failure("the program ended with exit code %d" % self.program.returncode)
        written = ([f for f in files_under(self.home) if f not in font_cache]
                   + [f for f in files_under(self.runtime) if f not in self.bus_files]
                   + ["$TMPDIR/" + f for f in files_under(self.tmp)])
        if written:
            raise Failure("the program wrote %s" % ", ".join(written))
        if "XDG_RUNTIME_DIR" not in self.env:
            with open(os.path.join(self.dir, "mnemox.log"), errors="replace") as f:
                said = f.read()
            if said:
                raise Failure("without XDG_RUNTIME_DIR the program said: %s" % said)
        # A bus daemon it had launched would outlive it; give one a moment to show up.
        time.sleep(0.5)
        left = [p for p in processes_with(("HOME=" + self.home).encode()) if p[0] != (self.bus.pid if self.bus else 0)]
        if left:
            raise Failure("processes left running: %s" % "; ".join("%d %s" % p for p in left))
        print("%s: window mapped, closed with exit code 0, no file written, no process left" % self.name)

    def stop(self):
        for proc in (self.program, self.bus):
            if proc and proc.poll() is None:
                proc.kill()
                proc.wait()
        for pid, _ in processes_with(("HOME=" + self.home).encode()):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        shutil.rmtree(self.runtime, ignore_errors=True)


class StartsSession(Session):
    """The X session the starts run on, which ends them with it and shows their output when one
    fails."""

    def __init__(self, args):
        super().__init__(args)
        self.starts = []

    def stop(self):
        for start in self.starts:
            start.stop()
        super().stop()

    def report_failure(self):
        for start in self.starts:
            try:
                with open(os.path.join(start.dir, "mnemox.log"), errors="replace") as f:
                    print("%s output:\n%s" % (start.name, f.read()[-3000:]))
            except OSError:
                pass


def story(s):
    binary = install(s.args.cmake, s.args.build, s.work)
    s.start_x()
    s.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    # Qt's debug messages on, so that the starts with closed streams surely write to standard
    # error: the first write would go into the X connection if that had taken its place.
    for name, streams, messages in (("stderr_closed", "2>&-", True), ("all_streams_closed", "0<&- 1>&- 2>&-", True),
                                    ("no_session_bus", "", False)):
        s.starts.append(Start(s, binary, name, streams))
        if messages:
            s.starts[-1].env["QT_LOGGING_RULES"] = "*.debug=true"
        s.starts[-1].run()
    for name, in_runtime_dir in (("bus_in_address", False), ("bus_in_runtime_dir", True)):
        s.starts.append(Start(s, binary, name))
        s.starts[-1].start_bus(in_runtime_dir)
        s.starts[-1].run(expect_on_bus=True)
    s.starts.append(Start(s, binary, "no_runtime_dir", runtime_dir=False))
    s.starts[-1].run()
    return [start.name for start in s.starts]


def main():
    return run_story(__doc__, story, lambda s, names, seconds: "%d starts as they should: %s" % (
        len(names), ", ".join(names)), session_class=StartsSession, last_resort=200, screen=False)


if __name__ == "__main__":
    sys.exit(main())
