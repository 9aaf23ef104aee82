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
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written next to the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktops  # noqa: E402
import play_game  # noqa: E402
from play_game import WAIT, Failure, stacks  # noqa: E402
from orca_session import says_exactly, says_within  # noqa: E402
from orca_speech import (SENTENCES, WRONG, GameSession, answer_box, begins_with, caption,  # noqa: E402
                         focus_gone_before_read, index_of, no_sentence, row_button, row_hints, spoken_once_during)

MAIN, SCORE = desktops.MAIN, desktops.SCORE


class WaylandGame(GameSession, desktops.Desktop):
    """The Orca session, played at Orca's pace, on weston: windows are the program's toplevels as
    its Wayland trace tells them."""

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

    s.step = "starting the program"
    mark = s.mark()
    s.start_program(binary)
    s.wait_for('the main window "Mnemox"', lambda: s.window_named(MAIN))
    s.focused(MAIN)
    s.expect("the main window and row 1's button", mark, ["Mnemox frame."] + row_button(1))
    s.settle()

    s.step = "row 1's caption"
    s.key("Return")
    s.type(SENTENCES[0])
    s.settle()
    mark = s.mark()
    s.key(*["shift+Tab"] * 4)
    s.expect("row 1's button after four Shift+Tabs", mark, row_button(1))
    s.settle()
    mark = s.mark()
    s.key("Return")
    hint, = s.wait_for("row 1's hint", lambda: (row_hints(s)[0],) if row_hints(s)[0] != "Click Me" else "Click Me")
    s.expect("the new caption of the focused button", mark, [caption(hint, 1)])
    s.key("Return")  # opens the box again, its text selected
    s.key("BackSpace")
    s.settle()
    s.key(*["shift+Tab"] * 4)
    s.settle()
    mark = s.mark()
    s.key("Return")
    s.expect('the caption "Click Me" again', mark, [caption("Click Me", 1)])

    for n, sentence in enumerate(SENTENCES, 1):
        s.step = "typing sentence %d" % n
        s.key("Return")
        s.type(sentence)
        mark = s.mark()
        if n < 4:
            s.key(*["shift+Tab"] * (4 - n))
            s.expect("row %d's button" % (n + 1), mark, row_button(n + 1))
    s.step = "closing row 4's box"
    s.key("shift+Tab")
    s.expect("row 4's button", mark, row_button(4))
    s.settle()
    mark = s.mark()
    s.key("Return")
    hints = s.wait_for("the hints", lambda: (lambda h: h if "Click Me" not in h else "hints %s" % h)(row_hints(s)))
    s.expect("row 4's hint as its caption changes", mark, [caption(hints[3], 4)])
    s.settle()
    mark = s.mark()
    s.key("Tab")
    s.expect('"Enter Four Sentences" as a selected radio button', mark,
             ["Enter Four Sentences.", "selected radio button"])
    s.settle()

    s.step = "Go"
    go = s.mark()
    started = time.time()
    s.key_now("Down")
    times = s.flash_times(started)
    s.expect("the answer box with its prompt", go, answer_box(1))
    spoken_once_during(s, go, "Shuffling Words.", times, "the shuffle's flash")
    said = s.texts_since(go)
    if not begins_with(said, ["Go.", "selected radio button"]):
        if not (begins_with(said, ["notification.", "Shuffling Words."]) and focus_gone_before_read(s, go, "Go")):
            raise Failure('Down on "Enter Four Sentences": Orca said %s' % said)
        print('NOTE: Orca did not say "Go": the flash had taken the focus from it by the time Orca came to '
              'its focus event, and Orca passes over a focus that is gone.')
    s.keyboard_back()

    shuffled = [SENTENCES[hints.index(h)] for h in row_hints(s)]
    verdicts = []
    for n in range(1, 5):
        s.step = "answer %d" % n
        answer = WRONG if n == 3 else shuffled[n - 1]
        s.type(answer)
        mark = s.mark()
        started = time.time()
        s.key_now("Return")
        times = s.flash_times(started)
        verdict = "No." if n == 3 else "Correct."
        if n < 4:
            s.expect("the prompt for number %d" % (n + 1), mark, ["Enter the sentence for number %d" % (n + 1)])
        else:
            s.wait_for('the score window "Number Right"', lambda: s.window_named(SCORE))
        spoken_once_during(s, mark, verdict, times, "verdict %d" % n)
        verdicts.append(verdict)
        if n < 4:
            s.keyboard_back()
            said = s.texts_since(mark)
            # Orca may echo the Enter that the program passes on to it: its key events come over
            # the bus on Wayland as on X11, but whether Orca speaks them there is its own affair.
            if said and says_exactly(said[:1], ["return"]):
                said = said[1:]
            expected = ["notification.", verdict, "Enter the sentence for number %d" % (n + 1)]
            if not says_exactly(said, expected):
                raise Failure("around verdict %d Orca said %s, expected %s" % (n, said, expected))

    s.step = "the score"
    s.focused(SCORE)
    score = ["alert Number Right.", "75% correct.", "Ok push button."]
    s.expect("the score window and its button", mark, score)
    s.settle()
    said = s.texts_since(mark)
    first = index_of(said, score[0])
    score_part = said[first:] if first is not None else said
    if not says_exactly(score_part, score):
        raise Failure("as the score came up Orca said %s" % score_part)
    if any(says_within(t, "frame") for t in s.texts_since(go)):
        raise Failure("the main window was announced again during the recall: %s" % s.texts_since(go))
    no_sentence(s, go, "from Go to the score")
    mark = s.mark()
    s.key("Return")
    s.wait_for("the score window to close", lambda: not s.window_named(SCORE))
    s.keyboard_back()
    s.expect("sentence entry again, on row 1's button", mark, row_button(1))
    s.settle()

    s.step = "what Orca rejected"
    if s.rejected:
        raise Failure("Orca refused to speak: %s" % s.rejected)
    s.step = "speech-dispatcher's sound"
    with open(os.path.join(s.speechd_log, "speech-dispatcher.log"), errors="replace") as f:
        if f.read().count("Got audio") == 0:
            raise Failure("speech-dispatcher's module made no sound of what Orca said")

    s.step = "closing"
    s.key("alt+F4")
    try:
        code = s.program.wait(WAIT)
    except subprocess.TimeoutExpired:
        raise Failure("the program is still running %.0f s after Alt+F4" % WAIT + stacks(s.program))
    if code != 0:
        raise Failure("the program ended with exit code %d" % code)
    s.step = "looking at the other Orca"
    s.check_apart()
    return verdicts, len(s.spoken)


def main():
    def options(parser):
        parser.set_defaults(screen=(1024, 768), desktop="weston", backend="x11")
    s = play_game.new_session(__doc__, 560, options=options, session=WaylandGame)
    started = time.monotonic()
    try:
        verdicts, utterances = play(s)
    except (Failure, subprocess.SubprocessError, OSError) as e:
        signal.alarm(0)
        print("FAILED while %s: %s" % (s.step, e))
        print("Orca spoke: %s" % [t for _, t in s.spoken][-60:])
        s.stop()
        print("Orca's log: %s; the program's output: %s" % (s.orca_log if s.orca else "none",
                                                              os.path.join(s.work, "mnemox.log")))
        play_game.run_left_nothing()
        return 1
    finally:
        s.stop()
    signal.alarm(0)
    if not play_game.run_left_nothing():
        return 1
    print("played a whole game under Orca on Wayland (weston) in %.1f s; verdicts spoken: %s; %d utterances" % (
        time.monotonic() - started, ", ".join(verdicts), utterances))
    return 0


if __name__ == "__main__":
    sys.exit(main())
