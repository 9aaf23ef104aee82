#!/usr/bin/python3
"""Plays one game of Mnemox with the keyboard under Debian's Orca, and judges what Orca speaks.

    orca_speech.py --cmake CMAKE --build BUILD_DIR --work WORK_DIR

The installed program runs on its own Xvfb server under openbox, as in play_keyboard.py, with a
private D-Bus session (and the accessibility bus that at-spi2-core starts on it), and HOME and
the XDG folders under WORK_DIR. Orca runs from Debian's package on that session, speaking
through speech-dispatcher's espeak-ng module into libao's null output, so no sound card is
needed. Nothing tells the program to serve the accessibility bus: it does so because a screen
reader runs, as on a desktop. What Orca speaks is read from its debug log, each utterance with
its time; speech-dispatcher's log shows that the synthesizer made sound of it.

The story, keyboard only, as the README's whole game by keys goes: the main window with row 1's
"Click Me" spoken with its role and row; row 1 opened with Enter and a sentence typed; Shift+Tab
four times back to row 1's button, where Enter closes the box and the new caption (the hint) is
spoken; Enter opens the box again, Backspace empties it, and the caption spoken on Enter is
"Click Me" again; then the four sentences as the README says, each row's hint spoken on row 4's
button; "Enter Four Sentences" and "Go" spoken as radio buttons; Down selects "Go": "Shuffling
Words" is spoken once, while its flash is on screen. During the recall, say-all and flat review
of the whole window speak none of the hidden sentences. Four answers, one of them wrong: each
verdict, "Correct" or "No", spoken once while its flash is on screen, the main window never
announced again, and each next prompt spoken. The score window: its title, "75% correct" and its
"Ok" button spoken once as it appears; Enter closes it. Then Down on "Enter Four Sentences" with
the rows empty: the message box read as an alert, with its text. Help opened with its button is
spoken with its instructions, and Alt+X closes it. From "Go" to the score no utterance holds a
hidden sentence, and Orca never rejects what it was given to speak. Alt+F4 ends the program.

Which sentence belongs to which number after the shuffle is read from the rows' buttons over the
accessibility bus (pyatspi); everything judged is what Orca spoke.

Needs /usr/bin/python3 with python3-pyatspi, orca, speech-dispatcher-espeak-ng, at-spi2-core and
dbus-daemon.
"""

import datetime
import os
import re
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from play_game import FLASH, WAIT, Failure, die_with_parent, end_processes, new_session, stacks  # noqa: E402
from play_keyboard import ManagedSession  # noqa: E402

# Five words or more each, and hints that no other utterance of the game would say.
SENTENCES = [
    "my dog likes long walks",
    "go on up to it",
    "summer holidays are far too short",
    "it is a hot day",
]
WRONG = "this is not any of them"

# Debian's orca, with its debug log written through line by line (Orca's own file is buffered in
# blocks, so what it has just spoken could wait there unseen).
ORCA = """
import runpy, sys
import orca.debug as debug
println = debug.println
def println_through(*args, **kwargs):
    println(*args, **kwargs)
    if debug.debugFile:
        debug.debugFile.flush()
debug.println = println_through
sys.argv[0] = "/usr/bin/orca"
runpy.run_path("/usr/bin/orca", run_name="__main__")
"""


class OrcaSession(ManagedSession):
    """A managed session with a private bus, speech-dispatcher and Orca."""

    def __init__(self, args):
        super().__init__(args)
        self.bus = self.speechd = self.orca = None
        self.read_upto = 0  # how much of Orca's log has been parsed
        self.spoken = []  # (time, text): everything Orca has spoken so far
        self.rejected = []  # what Orca refused to speak
        self.orca_log = os.path.join(self.work, "orca.debug")

    def start_speech(self):
        home = os.path.join(self.work, "home")
        self.env["HOME"] = home
        for name, folder in (("XDG_CONFIG_HOME", ".config"), ("XDG_DATA_HOME", ".local/share"),
                             ("XDG_CACHE_HOME", ".cache")):
            self.env[name] = os.path.join(home, folder)
            os.makedirs(self.env[name], exist_ok=True)
        # libao, through which the espeak-ng module plays, writes to its null device.
        with open(os.path.join(home, ".libao"), "w") as f:
            f.write("default_driver=null\n")
        config = os.path.join(self.env["XDG_CONFIG_HOME"], "speech-dispatcher")
        os.makedirs(os.path.join(config, "modules"))
        shutil.copy("/etc/speech-dispatcher/modules/espeak-ng.conf", os.path.join(config, "modules"))
        self.speechd_log = os.path.join(self.work, "speechd")
        os.makedirs(self.speechd_log)
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write('AudioOutputMethod "libao"\nAddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
                    'DefaultModule espeak-ng\nLogLevel 5\nLogDir "%s"\n' % self.speechd_log)

        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=self.env,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
        address = self.bus.stdout.readline().decode().strip()
        if not address:
            raise Failure("dbus-daemon gave no address")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        self.env["SPEECHD_ADDRESS"] = "unix_socket:" + socket
        self.speechd = subprocess.Popen(
            ["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", config, "--socket-path", socket,
             "--log-dir", self.speechd_log],
            env=self.env, stdout=open(os.path.join(self.work, "speechd.out"), "wb"), stderr=subprocess.STDOUT,
            preexec_fn=die_with_parent)
        self.orca_log = os.path.join(self.work, "orca.debug")
        self.orca = subprocess.Popen([sys.executable, "-c", ORCA, "--replace", "--debug-file=" + self.orca_log],
                                     env=self.env,
                                     stdout=open(os.path.join(self.work, "orca.out"), "wb"),
                                     stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        self.wait_for("Orca to say it is on", lambda: self.heard_since(0, "Screen reader on.") or "not yet")
        # pyatspi, for the test's own look at the rows, on the same buses.
        os.environ.update({k: self.env[k] for k in ("DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR",
                                                    "DBUS_SESSION_BUS_ADDRESS")})

    def start_program(self, binary):
        options = self.env.get("LSAN_OPTIONS", "")
        m = re.search(r"suppressions=([^:]+)", options)
        if m:
            # The sanitizer build. The bridge keeps a copy of each key event until the reader has
            # answered for it, and the copy of a key Orca left unanswered is never freed: Qt's
            # (libQt6Gui has no frame pointers, so its frames are all there is to match).
            supp = os.path.join(self.work, "lsan.supp")
            with open(m.group(1).strip("'\"")) as f, open(supp, "w") as out:
                out.write(f.read() + "\n# Qt's bridge: key events held for the reader's answer\nleak:libQt6Gui.so\n")
            self.env["LSAN_OPTIONS"] = options.replace(m.group(0), "suppressions='%s'" % supp)
        super().start_program(binary)

    def stop(self):
        super().stop()
        end_processes(self.orca, self.speechd, self.bus)

    # -- what Orca spoke --

    LINE = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*)'(?: voice=\w+)?\s*(?:[\[{].*)?$")
    REJECTED = re.compile(r"SPEECH: bad content sent to speak\(\): '(.*)'")

    def read_speech(self):
        """Parses what Orca has added to its log: [(time, text)] spoken since the last call."""
        if self.orca and self.orca.poll() is not None:
            raise Failure("Orca ended (exit code %d); see %s" % (self.orca.returncode, self.orca_log))
        try:
            with open(self.orca_log, "rb") as f:
                f.seek(self.read_upto)
                data = f.read()
        except FileNotFoundError:
            return []
        end = data.rfind(b"\n") + 1
        self.read_upto += end
        today = datetime.date.today()
        new = []
        for line in data[:end].decode(errors="replace").splitlines():
            m = self.LINE.match(line)
            if m:
                clock = datetime.datetime.combine(today, datetime.time(int(m.group(1)), int(m.group(2)))) + \
                    datetime.timedelta(seconds=float(m.group(3)))
                new.append((clock.timestamp(), m.group(4).strip()))
            m = self.REJECTED.search(line)
            if m:
                self.rejected.append(m.group(1))
        self.spoken += new
        return new

    def mark(self):
        """A place in what Orca spoke: what is spoken after it is heard_since(mark)."""
        self.read_speech()
        return len(self.spoken)

    def heard_since(self, mark, text=None):
        """The utterances since mark (all, or those that are text), read afresh."""
        self.read_speech()
        said = self.spoken[mark:]
        return [u for u in said if text is None or u[1] == text]

    def texts_since(self, mark):
        return [t for _, t in self.heard_since(mark)]

    def expect(self, what, mark, texts, timeout=WAIT):
        """Waits until the utterances since mark include texts, in this order; gives the last one."""
        def holds():
            said = self.heard_since(mark)
            i = 0
            last = None
            for u in said:
                if i < len(texts) and u[1] == texts[i]:
                    i += 1
                    last = u
            return last if i == len(texts) else "spoken since: %s" % [t for _, t in said]
        return self.wait_for("Orca to say %s" % what, holds, timeout)

    def settle(self, quiet=0.6):
        """Waits until Orca has dealt with what it was given: its log has not grown for quiet
        seconds. The player goes at Orca's pace, so that Orca answers each key in time."""
        deadline = time.monotonic() + WAIT
        size, since = -1, time.monotonic()
        while time.monotonic() < deadline:
            now = os.path.getsize(self.orca_log) if os.path.exists(self.orca_log) else 0
            if now != size:
                size, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                break
            time.sleep(0.05)
        self.read_speech()

    # -- input at Orca's pace --

    def key(self, *keys):
        for k in keys:
            super().key(k)
            self.settle()

    def type(self, text):
        words = text.split(" ")
        for i, word in enumerate(words):
            super().type(word + (" " if i + 1 < len(words) else ""))
            self.settle(0.3)

    def key_now(self, key):
        """A key whose answer is watched at once (the flash it brings up)."""
        super().key(key)

    # -- the flash --

    def flash_times(self, started):
        """Waits for the flash dialog to come up and go; gives the times it was seen up and gone."""
        def up():
            return time.time() if any(g == FLASH for _, g in self.windows().values()) else "not up"
        shown = self.wait_for("the flash to come up", up, interval=0.02)
        self.wait_for("the flash to go", lambda: not any(g == FLASH for _, g in self.windows().values()),
                      interval=0.02)
        return started, shown, time.time()


def spoken_once_during(s, mark, text, times, what):
    """text is spoken exactly once since mark, after the key that brought the flash up and before
    the flash was seen gone."""
    hits = s.heard_since(mark, text)
    if len(hits) != 1:
        raise Failure("%s: Orca said %r %d times; it said: %s" % (what, text, len(hits), s.texts_since(mark)))
    key, _, gone = times
    when = hits[0][0]
    if not key - 0.05 <= when <= gone:
        raise Failure("%s: Orca said %r %.2f s after the key, but the flash was gone after %.2f s" % (
            what, text, when - key, gone - key))


def row_hints(s):
    """The rows' hints in row order, as the rows' buttons carry them (read over the bus)."""
    import gi
    gi.require_version("Atspi", "2.0")
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    app = next((a for a in desktop if a is not None and a.get_process_id() == s.program.pid), None)
    if app is None:
        raise Failure("the program is not on the accessibility bus")
    main = next((w for w in app if w is not None and w.name == "Mnemox"), None)
    if main is None:
        raise Failure("no window Mnemox on the accessibility bus")
    hints = {}
    for c in main:
        if c is not None and c.getRole() == pyatspi.ROLE_PUSH_BUTTON and c.description.startswith("Row "):
            hints[int(c.description[4:])] = c.name
    if sorted(hints) != [1, 2, 3, 4]:
        raise Failure("the rows' buttons found: %s" % hints)
    return [hints[n] for n in (1, 2, 3, 4)]


def no_sentence(s, mark, what):
    for _, text in s.heard_since(mark):
        for sentence in SENTENCES:
            if sentence.lower() in text.lower():
                raise Failure("%s: Orca spoke the hidden sentence %r in %r" % (what, sentence, text))


def play(s):
    binary = s.set_up()
    s.step = "starting speech-dispatcher and Orca"
    s.start_speech()

    s.step = "starting the program"
    mark = s.mark()
    s.start_program(binary)
    s.wait_for('the main window "Mnemox"', lambda: s.window_named("Mnemox"))
    s.focused("Mnemox")
    s.expect("the main window and row 1's button", mark, ["Mnemox frame.", "Click Me push button.", "Row 1."])
    s.settle()

    # Row 1's caption as it changes on the focused button: the hint, then "Click Me" again.
    s.step = "row 1's caption"
    s.key("Return")
    s.type(SENTENCES[0])
    s.settle()
    mark = s.mark()
    s.key(*["shift+Tab"] * 4)
    s.expect("row 1's button after four Shift+Tabs", mark, ["Click Me push button.", "Row 1."])
    s.settle()
    mark = s.mark()
    s.key("Return")
    hint, = s.wait_for("row 1's hint", lambda: (row_hints(s)[0],) if row_hints(s)[0] != "Click Me" else "Click Me")
    s.expect("the new caption of the focused button", mark, [hint])
    s.key("Return")  # opens the box again, its text selected
    s.key("BackSpace")
    s.settle()
    s.key(*["shift+Tab"] * 4)
    s.settle()
    mark = s.mark()
    s.key("Return")
    s.expect('the caption "Click Me" again', mark, ["Click Me"])

    # The four sentences, as the README's keys paragraph says: from row n's box, Shift+Tab goes
    # back over the rows' buttons from row 4's, so 4 - n of them reach the next row's button.
    for n, sentence in enumerate(SENTENCES, 1):
        s.step = "typing sentence %d" % n
        s.key("Return")
        s.type(sentence)
        mark = s.mark()
        if n < 4:
            s.key(*["shift+Tab"] * (4 - n))
            s.expect("row %d's button" % (n + 1), mark, ["Click Me push button.", "Row %d." % (n + 1)])
    s.step = "closing row 4's box"
    s.key("shift+Tab")
    s.expect("row 4's button", mark, ["Click Me push button.", "Row 4."])
    s.settle()
    mark = s.mark()
    s.key("Return")
    hints = s.wait_for("the hints", lambda: (lambda h: h if "Click Me" not in h else "hints %s" % h)(row_hints(s)))
    s.expect("row 4's hint as its caption changes", mark, [hints[3]])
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
    s.expect("the answer box with its prompt", go, ["Answer text.", "Enter the sentence for number 1."])
    spoken_once_during(s, go, "Shuffling Words.", times, "the shuffle's flash")
    said = s.texts_since(go)
    if said[:2] != ["Go.", "selected radio button"]:
        raise Failure('Down on "Enter Four Sentences": Orca said %s' % said)

    # Say-all and flat review of the whole window: the sentences are hidden.
    s.step = "reading the window during the recall"
    mark = s.mark()
    s.key("KP_Add")
    s.key(*["KP_Subtract"] + ["KP_Home"] * 12 + ["KP_Up"] + ["KP_Prior"] * 14 + ["KP_Subtract"])
    review = s.texts_since(mark)
    # Say-all reads on from the focus, the empty answer box, so it may say nothing; flat review
    # goes over every line of the window, the hidden boxes' places included.
    for line in ("Entering flat review.", "Enter Match", "selected Go", "Digit 4", "Digit 2", "Leaving flat review."):
        if line not in review:
            raise Failure("say-all and flat review did not read %r: they read %s" % (line, review))
    no_sentence(s, mark, "say-all and flat review")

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
            s.wait_for('the score window "Number Right"', lambda: s.window_named("Number Right"))
        spoken_once_during(s, mark, verdict, times, "verdict %d" % n)
        verdicts.append(verdict)
        if n < 4:
            s.settle()
            said = s.texts_since(mark)
            said = said[len(said) - said[::-1].index("return") - 1:] if "return" in said else said
            expected = ["return", "notification.", verdict, "Enter the sentence for number %d" % (n + 1)]
            if said != expected:
                raise Failure("around verdict %d Orca said %s, expected %s" % (n, said, expected))

    s.step = "the score"
    s.focused("Number Right")
    s.expect("the score", mark, ["alert Number Right.", "75% correct.", "Ok push button."])
    s.settle()
    said = s.texts_since(mark)
    score_part = said[said.index("alert Number Right."):]
    if score_part != ["alert Number Right.", "75% correct.", "Ok push button."]:
        raise Failure("as the score came up Orca said %s" % score_part)
    if any("frame" in t for t in s.texts_since(go)):
        raise Failure("the main window was announced again during the recall: %s" % s.texts_since(go))
    no_sentence(s, go, "from Go to the score")
    mark = s.mark()
    s.key("Return")
    s.wait_for("the score window to close", lambda: not s.window_named("Number Right"))
    s.expect("sentence entry again, on row 1's button", mark, ["Click Me push button.", "Row 1."])
    s.settle()

    s.step = "Go with empty rows"
    mark = s.mark()
    s.key(*["Tab"] * 4)
    s.expect('"Enter Four Sentences"', mark, ["Enter Four Sentences.", "selected radio button"])
    s.settle()
    mark = s.mark()
    s.key("Down")
    s.wait_for('the message box "mnemox"', lambda: s.window_named("mnemox"))
    message = s.expect("the message box", mark, ["alert mnemox.", "All sentences must be at least 5 words.", "OK push button."])
    s.settle()
    mark = s.mark()
    s.key("Return")
    s.wait_for("the message box to close", lambda: not s.window_named("mnemox"))
    s.expect("the focus back on Go, not selected", mark, ["Go.", "not selected radio button"])
    s.settle()

    s.step = "help"
    mark = s.mark()
    s.key("Tab")  # from "Enter Four Sentences" on to Help, past the hidden recall controls
    s.expect("the Help button", mark, ["Help push button."])
    s.key("Return")
    s.wait_for('the help window "Help"', lambda: s.window_named("Help"))
    s.expect("the help dialog and its instructions", mark, ["Help dialog."])
    s.settle()
    if not any("This memory game is in two parts." in t for t in s.texts_since(mark)):
        raise Failure("Orca did not read the instructions: %s" % s.texts_since(mark))
    s.key("alt+x")
    s.wait_for("the help window to close on Alt+X", lambda: not s.window_named("Help"))
    s.settle()

    s.step = "what Orca rejected"
    if s.rejected:
        raise Failure("Orca refused to speak: %s" % s.rejected)
    s.step = "speech-dispatcher's sound"
    with open(os.path.join(s.speechd_log, "speech-dispatcher.log"), errors="replace") as f:
        sound = f.read().count("Got audio")
    if sound == 0:
        raise Failure("speech-dispatcher's module made no sound of what Orca said")

    s.step = "closing"
    s.key("alt+F4")
    try:
        code = s.program.wait(WAIT)
    except subprocess.TimeoutExpired:
        raise Failure("the program is still running %.0f s after Alt+F4" % WAIT + stacks(s.program))
    if code != 0:
        raise Failure("the program ended with exit code %d" % code)
    return verdicts, message, len(s.spoken)


def main():
    s = new_session(__doc__, 280, screen=False, session=OrcaSession)
    started = time.monotonic()
    try:
        verdicts, _, utterances = play(s)
    except (Failure, subprocess.SubprocessError, OSError) as e:
        signal.alarm(0)
        print("FAILED while %s: %s" % (s.step, e))
        print("Orca spoke: %s" % [t for _, t in s.spoken][-60:])
        s.stop()
        print("Orca's log: %s; the program's output: %s" % (s.orca_log if s.orca else "none",
                                                              os.path.join(s.work, "mnemox.log")))
        return 1
    finally:
        s.stop()
    signal.alarm(0)
    print("played a whole game under Orca in %.1f s; verdicts spoken: %s; %d utterances" % (
        time.monotonic() - started, ", ".join(verdicts), utterances))
    return 0


if __name__ == "__main__":
    sys.exit(main())
