#!/usr/bin/python3
"""Plays one game of Mnemox with the keyboard under Debian's Orca on Wayland, and judges what Orca
speaks.

    orca_wayland.py --cmake CMAKE --build BUILD_DIR --work WORK_DIR [--screen WxH]

The installed program is a Wayland client only (QT_QPA_PLATFORM=wayland, no DISPLAY) of weston,
which runs on its X11 backend in an Xvfb of its own, as desktops.py runs it: xdotool's keys reach
weston's seat through its window there, the one way to type on weston that Debian 12's weston 10
and Debian 13's weston 14 both have. The program's side of the Wayland connection is traced
(WAYLAND_DEBUG, read by wayland_trace.py) to tell which of its windows is up and which one has
the keyboard. Orca runs as in orca_speech.py (orca_session.py says how): on a private D-Bus
session and its accessibility bus, reading the program over the bus alone. Orca, its speech and
its buses are also named the Xvfb that weston runs in, as a Wayland desktop names its Xwayland
to them: Debian 12's Orca sets its keyboard map on $DISPLAY as it starts and fails without one.

Orca's own key commands (flat review, say-all) read the keyboard of an X server, which a Wayland
session does not give it, so they are left out here; orca_speech.py plays them on X11. What is
judged is what Orca speaks of what the game tells it, as on X11: row 1's "Click Me" spoken with
its role and row; row 1's caption spoken as it changes on the focused button, its hint as its box
closes, "Click Me" once the row is emptied; the four sentences typed as the README's keyboard
paragraph says, and row 4's hint spoken as its box closes; "Enter Four Sentences" and "Go" as
radio buttons (Go unless the flash took the focus from it before Orca came to it, as
orca_speech.py allows); "Shuffling Words" spoken once while its flash is up; each verdict,
"Correct" or "No", spoken once while its flash is up, and each next prompt; the score's title,
"75% correct" and "Ok" spoken once as it appears; from "Go" to the score no hidden sentence
spoken nor handed to speech-dispatcher, and the main window never announced again; Enter closes
the score, back on row 1's button; Alt+F4 ends the program with exit status 0.

weston hands the keyboard back to the main window once its closing animation of a dialog has
ended; the player types on once the trace shows the keyboard back, as a player waits for the
window to come back.

Needs /usr/bin/python3 with python3-pyatspi, orca, speech-dispatcher-espeak-ng, at-spi2-core,
dbus-daemon, Xvfb, xdotool and weston.
"""

import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written next to the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktops  # noqa: E402
import orca_speech  # noqa: E402
from story import run_story  # noqa: E402
from orca_speech import GameSession  # noqa: E402

MAIN = desktops.MAIN


class WaylandGame(GameSession, desktops.Desktop):
    """The Orca session, played at Orca's pace, on weston: windows are the program's toplevels as
    its Wayland trace tells them."""

    keys_echoed = False  # Orca reads no X keyboard here: an echo of a key is its own affair

    def set_up(self):
        os.makedirs(self.shots)
        self.step = "installing"
        binary = self.install()
        self.step = "starting weston"
        self.start()
        # Only the program's side of the connection is traced, not Orca's.
        self.env.pop("WAYLAND_DEBUG")
        return binary

    def start_speech(self):
        """Orca, its speech and its buses, named the X server that weston runs in, as a Wayland
        desktop names its Xwayland to them: Debian 12's Orca reads and sets the keyboard map of
        $DISPLAY with xkbcomp as it starts, and fails without one. The program is named none."""
        self.env.update(DISPLAY=self.x_env["DISPLAY"], XAUTHORITY=self.x_env["XAUTHORITY"])
        try:
            super().start_speech()
        finally:
            del self.env["DISPLAY"], self.env["XAUTHORITY"]

    def start_program(self, binary):
        self.env["WAYLAND_DEBUG"] = "1"
        try:
            super().start_program(binary)
        finally:
            self.env.pop("WAYLAND_DEBUG")

    def stop(self):
        # The speech session's bus is a process of its own, not the desktop's bus of desktops.py.
        bus, self.bus = self.bus, None
        try:
            desktops.Desktop.stop(self)
        finally:
            self.bus = bus
            self.stop_speech()

    def windows(self):
        """The program's toplevels that are up: {index: (title, geometry)}."""
        return {t.index: (t.title, t.geometry) for t in self.connection.toplevels()
                if not t.closed and t.title is not None}

    def flash_times(self, started):
        """Waits for the flash's toplevel to come up and go; gives the key's time and the times it
        was seen up and gone."""
        shown = self.wait_for("the flash to come up", lambda: self.shown(desktops.FLASH) and time.time(),
                              interval=0.02)
        self.wait_for("the flash to go", lambda: not self.shown(desktops.FLASH), interval=0.02)
        return started, shown, time.time()

    def focused(self, name):
        self.wait_for('the keyboard on "%s"' % name, lambda: self.connection.keyboard_on(name), interval=0.01)

    def keyboard_back(self):
        """The keyboard back on the main window after a dialog has gone."""
        self.focused(MAIN)
        self.settle()


def play(s):
    binary = s.set_up()
    s.step = "starting speech-dispatcher and Orca"
    s.start_speech()
    hints = orca_speech.enter_sentences(s, binary)
    go = orca_speech.select_go(s)
    s.keyboard_back()
    verdicts = orca_speech.answer_and_score(s, hints, go)
    s.end_game()
    return verdicts, len(s.spoken)


def main():
    def options(parser):
        parser.set_defaults(screen=(1024, 768), desktop="weston", backend="x11")
    return run_story(__doc__, play, lambda s, result, seconds: (
        "played a whole game under Orca on Wayland (weston) in %.1f s; verdicts spoken: %s; %d utterances" % (
            seconds, ", ".join(result[0]), result[1])),
        session_class=WaylandGame, last_resort=560, options=options)


if __name__ == "__main__":
    sys.exit(main())
