#!/usr/bin/python3
"""A keyboard and a pointer for a headless mutter, through its remote-desktop service on the
session bus: a remote-desktop session lives as long as the connection that made it, so this
process keeps one and takes commands on its standard input, one a line, answering each with
"ok" (or "error: ..."):

    key KEYSYM 1|0              a key pressed or released, by its X keysym (hex or decimal)
    motion DX DY                the pointer moved by so many pixels
    button CODE 1|0             a pointer button (an evdev code: 272 is the left one)

It prints "ready" once the session has started and its devices are plugged in. Run by the system's Python, whose GObject
bindings it uses.
"""

import sys

from gi.repository import Gio, GLib

NAME = "org.gnome.Mutter.RemoteDesktop"


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(path, interface, method, args=None, reply=None):
        return bus.call_sync(NAME, path, interface, method, args, reply, Gio.DBusCallFlags.NONE, 5000, None)

    path = call("/org/gnome/Mutter/RemoteDesktop", NAME, "CreateSession", None,
                GLib.VariantType.new("(o)")).unpack()[0]
    session = NAME + ".Session"
    call(path, session, "Start")
    # mutter makes the session's devices at their first use: the seat has its keyboard and
    # pointer from now on, before any program that is started after this is told its seat.
    for pressed in (True, False):
        call(path, session, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (0xFFE1, pressed)))  # Shift_L
    call(path, session, "NotifyPointerMotionRelative", GLib.Variant("(dd)", (1.0, 1.0)))
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        try:
            if words[0] == "key":
                call(path, session, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (int(words[1], 0), words[2] == "1")))
            elif words[0] == "motion":
                call(path, session, "NotifyPointerMotionRelative", GLib.Variant("(dd)", (float(words[1]), float(words[2]))))
            elif words[0] == "button":
                call(path, session, "NotifyPointerButton", GLib.Variant("(ib)", (int(words[1]), words[2] == "1")))
            else:
                raise ValueError("no such command")
            print("ok", flush=True)
        except (GLib.Error, ValueError, IndexError) as e:
            print("error: %s" % e, flush=True)
    call(path, session, "Stop")


if __name__ == "__main__":
    main()
