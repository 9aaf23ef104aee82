#!/usr/bin/env python3
"""Starts Mnemox as a desktop's menu does, in a real X session, and ends it.

The program is installed with `cmake --install` into a scratch prefix. Its desktop entry is read
from there as a launcher reads it: the command of its Exec line is run with the prefix's games
folder on the PATH and, since the entry asks for startup notification, with a DESKTOP_STARTUP_ID.
The launcher's busy cursor only stops when the program says it has started: the test listens on
the root window, as a launcher does, for the program's "remove" message with that ID. The main
window must appear with the entry's StartupWMClass as its class and with every size of its icon,
and Alt+F4 must end the program with exit code 0.

    launch_from_menu.py --cmake CMAKE --build BUILD_DIR --work WORK_DIR
"""

import ctypes
import os
import re
import secrets
import shlex
import shutil
import subprocess
import sys
import time

from play_game import Session, die_with_parent, end_with_alt_f4
from story import Failure, run_story

APP_ID = "com.example.mnemox"


def desktop_entry(path):
    """The keys of the [Desktop Entry] group."""
    keys, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                keys[key.strip()] = value.strip()
    return keys


def exec_command(entry):
    """The Exec line as a launcher runs it: split as the desktop entry format says, field codes
    (%f, %U, ...) dropped since no file is opened."""
    return [word for word in shlex.split(entry["Exec"]) if not re.fullmatch(r"%[a-zA-Z]", word)]


class StartupListener:
    """Reads the startup-notification messages sent to the root window, as a launcher does:
    ClientMessage events of 20 bytes each, _NET_STARTUP_INFO_BEGIN then _NET_STARTUP_INFO, a
    message ending at its first NUL byte."""

    CLIENT_MESSAGE = 33
    PROPERTY_CHANGE_MASK = 1 << 22

    def __init__(self, display):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = x.XOpenDisplay(display.encode())
        if not self.display:
            raise Failure("cannot open the X display %s" % display)
        self.begin = x.XInternAtom(self.display, b"_NET_STARTUP_INFO_BEGIN", 0)
        self.more = x.XInternAtom(self.display, b"_NET_STARTUP_INFO", 0)
        x.XSelectInput(self.display, x.XDefaultRootWindow(self.display), self.PROPERTY_CHANGE_MASK)
        x.XFlush(self.display)
        self.partial = {}  # sending window -> bytes so far
        self.messages = []

    def read(self):
        """Reads what has arrived; returns the complete messages seen so far."""
        event = ctypes.create_string_buffer(192)  # sizeof(XEvent)
        while self.x.XPending(self.display):
            self.x.XNextEvent(self.display, event)
            raw = event.raw
            # XClientMessageEvent on LP64: type, serial, send_event, display, window,
            # message_type, format, then the 20 data bytes.
            kind = int.from_bytes(raw[0:4], sys.byteorder)
            if kind != self.CLIENT_MESSAGE:
                continue
            window = int.from_bytes(raw[32:40], sys.byteorder)
            atom = int.from_bytes(raw[40:48], sys.byteorder)
            data = raw[56:76]
            if atom == self.begin:
                self.partial[window] = b""
            elif atom != self.more or window not in self.partial:
                continue
            self.partial[window] += data
            if b"\0" in self.partial[window]:
                self.messages.append(self.partial.pop(window).split(b"\0", 1)[0].decode(errors="replace"))
        return self.messages

    def close(self):
        self.x.XCloseDisplay(self.display)


def launch(s: Session):
    s.step = "installing"
    binary = s.install()
    prefix = os.path.dirname(os.path.dirname(binary))
    entry = desktop_entry(os.path.join(prefix, "share", "applications", APP_ID + ".desktop"))
    if entry.get("StartupNotify") != "true":
        raise Failure("the desktop entry does not ask for startup notification (StartupNotify=%s)" %
                      entry.get("StartupNotify"))
    command = exec_command(entry)

    s.step = "starting Xvfb"
    s.start_x()
    os.environ["XAUTHORITY"] = s.env["XAUTHORITY"]  # for the listener's own connection
    listener = StartupListener(s.env["DISPLAY"])
    try:
        s.step = "starting the program from its desktop entry: %s" % " ".join(command)
        startup_id = "mnemox-launcher-%s_TIME%d" % (secrets.token_hex(4), int(time.time()))
        env = dict(s.env, DESKTOP_STARTUP_ID=startup_id,
                   PATH=os.path.join(prefix, "games") + os.pathsep + s.env.get("PATH", ""))
        s.program_log = open(os.path.join(s.work, "mnemox.log"), "wb")
        s.program = subprocess.Popen(command, cwd=s.work, env=env, stdout=s.program_log,
                                     stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        if os.path.realpath(shutil.which(command[0], path=env["PATH"]) or "") != os.path.realpath(binary):
            raise Failure("the Exec line's %s is not the installed program %s" % (command[0], binary))

        s.step = "waiting for the main window and the end of the startup notification"
        main = s.wait_for('the main window "Mnemox"', lambda: s.window_named("Mnemox"))
        wm_class = s.run("xprop", "-id", str(main[0]), "WM_CLASS")
        if '"%s"' % entry.get("StartupWMClass", "") not in wm_class:
            raise Failure("the main window's class is %s, not the entry's StartupWMClass %s" % (
                wm_class.strip(), entry.get("StartupWMClass")))

        # The icon the window manager is given: every drawing of it, each at its size.
        icons = re.findall(r"Icon \((\d+) x (\d+)\)", s.run("xprop", "-len", "100000000", "-id", str(main[0]),
                                                             "_NET_WM_ICON"))
        if icons != [(str(n), str(n)) for n in (32, 48, 64, 128, 256)]:
            raise Failure("the main window's _NET_WM_ICON holds %s, not 32 to 256" % (
                ", ".join("%sx%s" % size for size in icons) or "no icon"))

        def removed():
            messages = listener.read()
            for m in messages:
                if m.startswith("remove:") and re.search(r'\bID="?%s"?(\s|$)' % re.escape(startup_id), m):
                    return [m]  # a list: a string would be read as the reason it is not met yet
            return "messages so far: %s" % (messages or "none")
        message = s.wait_for('the "remove" message for %s' % startup_id, removed)[0]
    finally:
        listener.close()

    end_with_alt_f4(s)
    return command, message


def main():
    return run_story(__doc__, launch, lambda s, result, seconds: (
        "started from the desktop entry as %s; startup notification ended with: %s; closed with exit code 0" % (
            " ".join(result[0]), result[1])), last_resort=120, screen=False)


if __name__ == "__main__":
    sys.exit(main())
