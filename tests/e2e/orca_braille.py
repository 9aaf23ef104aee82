#!/usr/bin/python3
"""Plays one game of Mnemox by keys under Debian's Orca with braille on, and reads the display.

    orca_braille.py --cmake CMAKE --build BUILD_DIR --work WORK_DIR

The session is orca_speech.py's (orca_session.py says how its Orca keeps apart from any other),
with a braille display: Debian's brltty serves BrlAPI, on a socket of its own that no other
client knows of (a user's own brltty serves the default one, and is neither seen nor ended), and
Orca writes its braille there. brltty shows it on a virtual display of 40 cells, its "Virtual"
driver, which tells each new content of the display to the test over a socket, as text. So what
is judged is what a braille reader finds on the display, without flat review.

The story, by keys as orca_speech.py plays it: each row's button shows its row ("Row 1" to
"Row 4") and its caption; after "Go" the display shows the first prompt; after each answer it
shows the verdict, "Correct" or "No", while the flash is up, and then, to stay, the next prompt;
where Orca's line is longer than the display, the test pans the display right as a reader does
(brltty's command FWINRT, which Orca answers) and reads on;
the score shows "75% correct"; the message box of a "Go" with empty rows shows its text. Orca
still speaks as it does without braille (orca_speech.py judges that): each verdict once.

Needs what orca_speech.py needs, and brltty.
"""

import os
import re
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from play_game import die_with_parent, end_processes  # noqa: E402
from story import Failure, run_story  # noqa: E402
from orca_session import words  # noqa: E402
from orca_speech import SENTENCES, WRONG, GameSession, row_hints, spoken_once_during  # noqa: E402

CELLS = 40
BRLAPI_FOLDER = "/var/lib/BrlAPI"  # where brltty puts the local sockets of BrlAPI


class BrailleSession(GameSession):
    """The Orca session, with brltty's BrlAPI and a virtual display the test reads."""

    VISUAL = re.compile(r'^Visual "((?:[^"\\]|\\.)*)"\s*$')

    def __init__(self, args):
        super().__init__(args)
        self.brltty = self.listener = self.connection = None
        self.port = None
        self.shown = []  # (time, text): every content of the display, in its order
        self.lock = threading.Lock()

    def start_braille(self):
        folder = self.log("brltty")
        os.makedirs(folder)
        address = os.path.join(self.env["XDG_RUNTIME_DIR"], "mnemox-braille.sock")
        if os.path.exists(address):
            os.unlink(address)
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(address)
        self.listener.listen(1)
        threading.Thread(target=self.read_display, daemon=True).start()
        # A BrlAPI port of the session's own: one whose socket no brltty holds.
        self.port = next(n for n in range(100 + os.getpid() % 800, 1000)
                         if not os.path.exists(os.path.join(BRLAPI_FOLDER, str(n))) and
                         not os.path.exists(os.path.join(BRLAPI_FOLDER, ".%d" % n)))
        self.env["BRLAPI_HOST"] = ":%d" % self.port
        self.env["BRLAPI_AUTH"] = "none"
        self.brltty = subprocess.Popen(
            ["brltty", "--no-daemon", "--standard-error", "--config-file=/dev/null", "--braille-driver=vr",
             "--braille-device=client:" + address, "--screen-driver=no", "--speech-driver=no",
             "--api-parameters=host=:%d,auth=none" % self.port, "--pid-file=" + os.path.join(folder, "pid"),
             "--updatable-directory=" + folder, "--writable-directory=" + folder],
            env=self.env, stdout=open(self.log("brltty.log"), "wb"), stderr=subprocess.STDOUT,
            preexec_fn=die_with_parent)
        self.wait_for("brltty's virtual display", lambda: self.brltty_ready())

    def brltty_ready(self):
        if self.brltty.poll() is not None:
            raise Failure("brltty ended at start (exit code %d); see %s" % (self.brltty.returncode,
                                                                            self.log("brltty.log")))
        lock = os.path.join(BRLAPI_FOLDER, ".%d" % self.port)
        try:
            with open(lock) as f:
                owner = f.read().strip()
        except OSError:
            return "no BrlAPI socket yet"
        if owner != str(self.brltty.pid):
            raise Failure("BrlAPI's port %d is held by process %s, not the test's brltty" % (self.port, owner))
        with self.lock:
            return bool(self.shown) or "the display shows nothing yet"

    def read_display(self):
        try:
            connection, _ = self.listener.accept()
        except OSError:
            return
        with self.lock:
            self.connection = connection
        with connection:
            connection.sendall(b"cells %d\n" % CELLS)
            for line in connection.makefile("rb"):
                m = self.VISUAL.match(line.decode(errors="replace"))
                if m:
                    with self.lock:
                        self.shown.append((time.time(), re.sub(r"\\(.)", r"\1", m.group(1)).rstrip()))

    def display_mark(self):
        with self.lock:
            return len(self.shown)

    def shown_since(self, mark):
        with self.lock:
            return self.shown[mark:]

    def display(self):
        with self.lock:
            return self.shown[-1][1] if self.shown else ""

    def command(self, name):
        """A key of the display, by the name of brltty's command: Orca answers it."""
        with self.lock:
            connection = self.connection
        connection.sendall(name.encode() + b"\n")

    def line(self):
        """The braille line Orca shows, once it has settled, as a reader reads it: the display,
        and, where Orca's line goes on beyond it, what panning the display right shows, up to
        the line's end (then back to where it was)."""
        self.settle()
        windows = [self.display()]
        # Orca shows a longer line a display's width at a time, so a window that does not fill
        # the display is the line's end. (Panning a flashed message would keep it up.)
        while len(windows) < 5 and len(windows[-1]) >= CELLS - 1:
            self.command("FWINRT")
            self.settle()
            if self.display() == windows[-1]:
                break
            windows.append(self.display())
        for _ in windows[1:]:
            self.command("FWINLT")
        self.settle()
        return windows

    def shows(self, what, text, since=None):
        """Waits until the braille line, once Orca has settled, shows text (word for word, among
        other words)."""
        def holds():
            windows = self.line()
            return any(shows(w, text) for w in ("".join(windows), " ".join(windows), joined(windows))) or \
                "the display shows %r (since %s: %s)" % (
                    windows, what, [t for _, t in self.shown_since(since)] if since is not None else "")
        return self.wait_for("the display to show %s" % what, holds)

    def report_failure(self):
        print("The display showed: %s" % [t for _, t in self.shown][-40:])
        super().report_failure()
        print("brltty's log: %s" % self.log("brltty.log"))

    def stop_speech(self):
        end_processes(self.orca)
        end_processes(self.brltty)
        if self.listener:
            self.listener.close()
        super().stop_speech()
        for name in (str(self.port), ".%d" % self.port) if self.port else ():
            if os.path.exists(os.path.join(BRLAPI_FOLDER, name)):
                print("brltty left %s behind" % os.path.join(BRLAPI_FOLDER, name))


def joined(windows):
    """The windows of a line panned a word at a time, as one line: a window may begin again with
    the word the one before it ended with."""
    line = windows[0]
    for window in windows[1:]:
        overlap = next((k for k in range(min(len(line), len(window)), 0, -1) if line.endswith(window[:k])), 0)
        line += window[overlap:]
    return line


def shows(display, text):
    return (" %s " % words(text)) in (" %s " % words(display))


def play(s):
    binary = s.set_up()
    s.step = "starting brltty, speech-dispatcher and Orca"
    s.start_speech()

    s.step = "starting the program"
    s.start_program(binary)
    s.wait_for('the main window "Mnemox"', lambda: s.window_named("Mnemox"))
    s.focused("Mnemox")
    s.shows("row 1's button", "Row 1")
    s.shows("row 1's button", "Click Me")

    for n, sentence in enumerate(SENTENCES, 1):
        s.step = "typing sentence %d" % n
        s.key("Return")
        s.type(sentence)
        s.key(*["shift+Tab"] * (4 - n if n < 4 else 1))
        s.shows("row %d's button" % (n + 1 if n < 4 else 4), "Row %d" % (n + 1 if n < 4 else 4))
    s.key("Return")
    hints = s.wait_for("the hints", lambda: (lambda h: h if "Click Me" not in h else "hints %s" % h)(row_hints(s)))
    s.shows("row 4's hint", hints[3])
    s.shows("row 4's button with its hint", "Row 4")
    s.key("Tab")
    s.shows('"Enter Four Sentences"', "Enter Four Sentences")

    s.step = "Go"
    go = s.mark()
    at = s.display_mark()
    started = time.time()
    s.key_now("Down")
    times = s.flash_times(started)
    spoken_once_during(s, go, "Shuffling Words.", times, "the shuffle's flash")
    s.shows("the first prompt", "Enter the sentence for number 1", at)

    shuffled = [SENTENCES[hints.index(h)] for h in row_hints(s)]
    verdicts = []
    for n in range(1, 5):
        s.step = "answer %d" % n
        s.type(WRONG if n == 3 else shuffled[n - 1])
        s.settle()
        mark = s.mark()
        at = s.display_mark()
        started = time.time()
        s.key_now("Return")
        times = s.flash_times(started)
        verdict = "No" if n == 3 else "Correct"
        spoken_once_during(s, mark, verdict + ".", times, "verdict %d" % n)
        if n < 4:
            s.shows("the prompt for number %d" % (n + 1), "Enter the sentence for number %d" % (n + 1), at)
        else:
            s.wait_for('the score window "Number Right"', lambda: s.window_named("Number Right"))
        # The verdict was on the display while its flash was up.
        _, _, gone = times
        if not any(shows(t, verdict) and when <= gone for when, t in s.shown_since(at)):
            raise Failure("verdict %d: the display never showed %r while the flash was up; it showed %s" % (
                n, verdict, s.shown_since(at)))
        verdicts.append(verdict)

    s.step = "the score"
    s.focused("Number Right")
    s.shows("the score", "75% correct", at)
    s.key("Return")
    s.wait_for("the score window to close", lambda: not s.window_named("Number Right"))
    s.shows("row 1's button again", "Row 1")

    s.step = "Go with empty rows"
    s.key(*["Tab"] * 4)
    s.shows('"Enter Four Sentences"', "Enter Four Sentences")
    at = s.display_mark()
    s.key("Down")
    s.wait_for('the message box "mnemox"', lambda: s.window_named("mnemox"))
    s.shows("the message's text", "All sentences must be at least 5 words", at)
    s.key("Return")
    s.wait_for("the message box to close", lambda: not s.window_named("mnemox"))
    s.settle()

    s.end_game(rejected=False, sound=False)
    return verdicts, len(s.shown)


def main():
    return run_story(__doc__, play, lambda s, result, seconds: (
        "played a whole game with braille under Orca in %.1f s; verdicts shown: %s; %d contents of the "
        "display" % (seconds, ", ".join(result[0]), result[1])),
        session_class=BrailleSession, last_resort=560, screen=False)


if __name__ == "__main__":
    sys.exit(main())
