#!/usr/bin/env python3
"""Plays Mnemox with the keyboard alone, in a real X session under a window manager.

    play_keyboard.py --cmake CMAKE --build BUILD_DIR --work WORK_DIR

The installed program runs on its own Xvfb server under openbox. After start-up not one pointer
event is sent: the game is played with xdotool's keys and typed text only, and the X server's raw
input is recorded (xinput test-xi2) to show that no button was pressed and the pointer never
moved.

The story is the README's whole game with the keyboard alone, key by key: Enter on the focused
"Click Me" opens row 1; a sentence is typed; Shift+Tab goes back over the rows' buttons from row
4's, three times from row 1's box to row 2's button, twice from row 2's, once from row 3's, and
Enter opens that row; from row 4's box Shift+Tab once and Enter close the box; Tab reaches "Enter
Four Sentences" and Down selects "Go". The shuffle is random: which sentence now belongs to which
number is read from the screen, by matching each row button's hint with the hints shown before
"Go". Four answers, each with Enter, each flashed green; the score closed with Enter. A second game,
begun from row 1's "Click Me" where the focus is back, during whose typing another program takes
the focus and Alt+Tab gives it back, is abandoned: Shift+Tab from the answer box reaches "Go" and Up selects "Enter Four
Sentences". Then Down on it with the rows empty: the message box, which must stand centred on the
screen with the window manager's frame, and Enter closes it. Alt+F4 ends the program.

Everything runs under WORK_DIR, as for play_game.py.
"""

import os
import re
import subprocess
import sys
import time

from play_game import (BANNER, BLUE, BUTTON, EDIT, GRAY, GREEN, PURPLE, RECALL_PANEL, RED, WHITE, Session, all_of,
                       die_with_parent, end_with_alt_f4, entry_checks, flash, inset, mostly, right_end, selected,
                       some_of)
from story import Failure, run_story

# Five words or more each, and hints of clearly different widths, so that each can be told from
# the others on the row buttons.
SENTENCES = [
    "my dog likes long walks",
    "go on up to it",
    "summer holidays are far too short",
    "it is a hot day",
]

SILVER = (0xC0, 0xC0, 0xC0)  # the face of a push button


class ManagedSession(Session):
    """A session with a window manager, in which windows are found by their own (client) windows
    and the pointer is never used."""

    def __init__(self, args):
        super().__init__(args)
        self.wm = None
        self.recorder = None

    def set_up(self):
        binary = super().set_up()
        self.step = "starting openbox"
        self.start_window_manager()
        return binary

    def start_window_manager(self):
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=open(os.path.join(self.work, "openbox.log"), "wb"),
                                   stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        self.wait_for("openbox to manage the screen", lambda: "window id" in self.run(
            "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False))

    def start_recording(self):
        """Records the raw input of every device from now on."""
        self.input_log = os.path.join(self.work, "input.log")
        self.recorder = subprocess.Popen(["stdbuf", "-oL", "xinput", "test-xi2", "--root"], env=self.env,
                                         stdout=open(self.input_log, "wb"), stderr=subprocess.STDOUT,
                                         preexec_fn=die_with_parent)
        time.sleep(0.5)  # the recorder has selected its events

    def recorded(self):
        """How many raw events of each kind were recorded: {"RawKeyPress": n, ...}."""
        counts = {}
        with open(self.input_log, errors="replace") as f:
            for kind in re.findall(r"EVENT type \d+ \((\w+)\)", f.read()):
                counts[kind] = counts.get(kind, 0) + 1
        return counts

    def stop(self):
        super().stop()
        for proc in (getattr(self, "other", None), self.recorder, self.wm):
            if proc and proc.poll() is None:
                proc.terminate()
                proc.wait(5)

    def windows(self):
        """The mapped client windows with a name: {id: (name, (x, y, w, h))}, on the screen."""
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], env=self.env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30)
        visible = {int(w) for w in r.stdout.split()} - {self.root}
        # A window that goes while xwininfo walks the tree makes it fail: it walks again.
        for _ in range(20):
            r = subprocess.run(["xwininfo", "-root", "-tree"], env=self.env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, timeout=30)
            if r.returncode == 0:
                break
            time.sleep(0.02)
        else:
            raise Failure("xwininfo cannot walk the window tree")
        found = {}
        for line in r.stdout.decode(errors="replace").splitlines():
            m = re.match(r'\s*(0x[0-9a-f]+) "(.*?)": .*?\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$', line)
            if m and int(m.group(1), 16) in visible:
                w, h, x, y = (int(m.group(i)) for i in range(3, 7))
                found[int(m.group(1), 16)] = (m.group(2), (x, y, w, h))
        return found

    def frame_extents(self, wid):
        """The window manager's frame round a client window: left, right, top, bottom."""
        out = self.run("xprop", "-id", str(wid), "_NET_FRAME_EXTENTS")
        m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
        if not m:
            raise Failure("the window manager gives no frame for window %d: %s" % (wid, out.strip()))
        return tuple(int(v) for v in m.groups())

    def focused(self, name):
        """Waits until the named window has the keyboard focus."""
        def holds():
            hit = self.window_named(name)
            if not hit:
                return 'no window "%s"' % name
            focus = self.run("xdotool", "getwindowfocus", check=False).strip()
            return True if focus == str(hit[0]) else "the focus is on window %s" % focus
        self.wait_for('the keyboard focus on "%s"' % name, holds)

    def another_program(self):
        """Starts another program, whose new window takes the focus from the game's."""
        self.other = subprocess.Popen(["xmessage", "-geometry", "+380+300", "another program"], env=self.env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                      preexec_fn=die_with_parent)
        self.focused("xmessage")

    def pointer(self):
        out = self.run("xdotool", "getmouselocation")
        return tuple(int(v) for v in re.match(r"x:(-?\d+) y:(-?\d+)", out).groups())

    def click(self, screen_rect):
        raise Failure("this game is played without the pointer")


def caption(shot, rect):
    """The caption drawn on a push button: the pixels of the button face that are not the face
    colour, cut to their bounding box, as (width, height, pixels)."""
    x0, y0, w, h = inset(rect, 4)
    points = [(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w) if shot.pixel(x, y) != SILVER]
    if not points:
        return (0, 0, ())
    left, right = min(p[0] for p in points), max(p[0] for p in points)
    top, bottom = min(p[1] for p in points), max(p[1] for p in points)
    pixels = tuple(shot.pixel(x, y) for y in range(top, bottom + 1) for x in range(left, right + 1))
    return (right - left + 1, bottom - top + 1, pixels)


def same_caption(a, b):
    return a[0] == b[0] and a[1] == b[1] and sum(p != q for p, q in zip(a[2], b[2])) <= len(a[2]) // 50


def type_sentences(s, sentences, away_in_row=None):
    """From the focus on row 1's "Click Me": Enter opens each row, the sentence is typed, and
    Shift+Tab goes back over the rows' buttons to the next row (the other edit boxes are hidden).
    In row away_in_row, another program takes the focus half-way through the sentence, and Alt+Tab
    comes back to the game, where the rest of the sentence goes on in the same box."""
    for n, sentence in enumerate(sentences, 1):
        s.step = "typing sentence %d" % n
        s.key("Return")
        s.screen_shows("edit box %d to open on Enter" % n, [
            all_of(right_end(inset(s.main_rect(EDIT[n]), 3), 40), WHITE, "edit box %d" % n)] +
            [all_of(inset(s.main_rect(EDIT[m]), 1), GRAY, "the place of edit box %d" % m) for m in EDIT if m != n])
        if n == away_in_row:
            half = len(sentence) // 2
            s.type(sentence[:half])
            s.step = "coming back from another program"
            s.another_program()
            s.key("alt+Tab")
            s.focused("Mnemox")
            sentence = sentence[half:]
        s.type(sentence)
        s.screen_shows("sentence %d typed" % n, [some_of(inset(s.main_rect(EDIT[n]), 3), (0, 0, 0), "edit box %d" % n)])
        if n < 4:
            for _ in range(4 - n):
                s.key("shift+Tab")
    # Back on row 4's button, Enter closes its box and shows the hints; Tab goes on to the radio
    # buttons, past the hidden edit boxes.
    s.key("shift+Tab", "Return")
    s.screen_shows("the edit boxes closed", [all_of(inset(s.main_rect(EDIT[m]), 1), GRAY, "the place of edit box %d" % m)
                                             for m in EDIT])
    s.key("Tab")


def recall_phase(s):
    return [
        selected(s, 2),
        all_of(s.main_rect(BANNER), GRAY, "the place of the hidden banner"),
        mostly(s.main_rect(RECALL_PANEL), PURPLE, 0.5, "the purple recall panel"),
    ]


def go(s, what):
    """Down from "Enter Four Sentences" selects "Go": the shuffle's flash, then the recall."""
    s.step = what
    started = time.monotonic()
    s.key("Down")
    flash(s, what, [BLUE], started)
    s.screen_shows("the recall phase", recall_phase(s))
    s.focused("Mnemox")


def play(s):
    binary = s.set_up()
    s.step = "starting the program"
    s.start_program(binary)
    _, s.main_client = s.wait_for('the main window "Mnemox"', lambda: s.window_named("Mnemox"))
    s.focused("Mnemox")
    start = s.screen_shows("the main window in sentence entry", entry_checks(s))
    click_me = [caption(start, s.main_rect(BUTTON[n])) for n in BUTTON]
    s.keep("01-start")

    # From here on, the keyboard alone.
    s.start_recording()
    pointer = s.pointer()

    type_sentences(s, SENTENCES)
    shot = s.screen_shows("the hints on the row buttons", entry_checks(s))
    hints = [caption(shot, s.main_rect(BUTTON[n])) for n in BUTTON]
    for i in range(4):
        for j in range(i):
            if same_caption(hints[i], hints[j]):
                raise Failure("rows %d and %d show hints that cannot be told apart" % (j + 1, i + 1))
    s.keep("02-hints")

    go(s, "01 shuffling")
    shot = s.shoot()
    s.keep("03-recall")
    order = []
    for n in BUTTON:
        seen = caption(shot, s.main_rect(BUTTON[n]))
        matches = [i for i, hint in enumerate(hints) if same_caption(seen, hint)]
        if len(matches) != 1:
            raise Failure("row %d's button shows no hint of the four typed (%d match)" % (n, len(matches)))
        order.append(matches[0])
    if sorted(order) != [0, 1, 2, 3]:
        raise Failure("the row buttons show the hints of sentences %s" % [i + 1 for i in order])

    # The sentence now at number n is the one whose hint row n's button shows.
    for n, index in enumerate(order, 1):
        s.step = "answer %d" % n
        s.type(SENTENCES[index])
        started = time.monotonic()
        s.key("Return")
        if flash(s, "02 verdict %d" % n, [GREEN, RED], started) != GREEN:
            raise Failure('answer %d, "%s", was judged wrong' % (n, SENTENCES[index]))
        if n < 4:
            s.focused("Mnemox")

    s.step = "the score"
    s.wait_for('the score window "Number Right"', lambda: s.window_named("Number Right"))
    s.focused("Number Right")
    s.shoot()
    s.keep("04-score")
    s.key("Return")
    s.wait_for("the score window to close on Enter", lambda: not s.window_named("Number Right"))
    s.focused("Mnemox")
    s.screen_shows("sentence entry again", entry_checks(s))

    # A second game, abandoned from the recall: Shift+Tab from the answer box over "Enter Match"
    # reaches "Go", and Up selects "Enter Four Sentences".
    # The "Go" that follows shows that the second half of row 2 went into its box.
    type_sentences(s, SENTENCES, away_in_row=2)
    go(s, "03 shuffling again")
    s.step = "abandoning the game"
    s.key("shift+Tab", "shift+Tab", "Up")
    shot = s.screen_shows("sentence entry after abandoning", entry_checks(s) + [
        all_of(inset(s.main_rect(EDIT[m]), 1), GRAY, "the place of edit box %d" % m) for m in EDIT])
    if [caption(shot, s.main_rect(BUTTON[n])) for n in BUTTON] != click_me:
        raise Failure('the row buttons do not all show "Click Me" again')
    if s.window_named("Number Right"):
        raise Failure("an abandoned game showed a score")
    s.keep("05-abandoned")

    # Down on "Enter Four Sentences" again, with the rows empty: the message box, centred on the
    # screen with its frame; Enter closes it and the selection springs back.
    s.step = "Go with empty rows"
    s.key("Down")
    wid, (x, y, w, h) = s.wait_for('the message box "mnemox"', lambda: s.window_named("mnemox"))
    s.focused("mnemox")
    left, right, top, bottom = s.frame_extents(wid)
    if top == 0:
        raise Failure("the window manager drew no caption bar on the message box")
    frame = (x - left, y - top, w + left + right, h + top + bottom)
    centred = ((s.width - frame[2]) // 2, (s.height - frame[3]) // 2)
    if abs(frame[0] - centred[0]) > 1 or abs(frame[1] - centred[1]) > 1:
        raise Failure("the message box's frame stands at %d,%d size %dx%d; centred on the %dx%d screen it would "
                      "stand at %d,%d" % (frame + (s.width, s.height) + centred))
    s.shoot()
    s.keep("06-message")
    s.key("Return")
    s.wait_for("the message box to close on Enter", lambda: not s.window_named("mnemox"))
    s.screen_shows('"Enter Four Sentences" selected again', entry_checks(s))

    s.step = "checking the input"
    if s.pointer() != pointer:
        raise Failure("the pointer moved from %d,%d to %d,%d" % (pointer + s.pointer()))
    events = s.recorded()
    if not events.get("RawKeyPress"):
        raise Failure("the input recorder saw no key press; it recorded: %s" % events)
    pointing = {k: v for k, v in events.items() if k.startswith(("RawButton", "RawMotion", "RawTouch"))}
    if pointing:
        raise Failure("pointer input reached the X server: %s" % pointing)

    end_with_alt_f4(s)
    return events["RawKeyPress"]


def main():
    return run_story(__doc__, play, lambda s, keys, seconds: (
        "played a whole game and an abandoned one with %d key presses and no pointer, in %.1f s" % (keys, seconds)),
        session_class=ManagedSession)


if __name__ == "__main__":
    sys.exit(main())
