#!/usr/bin/env python3
"""Input queued while a dialog closes or opens, against the same input given live.

The installed program runs on its own Xvfb, under openbox or with no window manager (--desktop).
It is started twice. The first time each round's input is given live, with pauses, as a player
gives it; the second time the same input is queued in the X server while the game is stopped
(SIGSTOP) and found all at once when it goes on (SIGCONT), as on a machine too busy to keep up.
As the README says, it must be handled in its order, as if the player had waited: both starts
must end each round on the same picture, pixel for pixel.

1. Help opens: a click on "Help", then a turn of the wheel over where its text comes; and, in a
   second showing, a click on "Help", then a click on its scroll bar below the thumb. Either
   scrolls the text (to its end: the text is two lines longer than the box), and Help's text
   area shows the same lines in both starts. Alt+X closes Help after each.
2. The score closes: in the score "Number Right" of a game played with the mouse, Alt+K, then
   Enter (row 1's "Click Me" has the focus in the new game: its box opens), row 1's sentence,
   Shift+Tab three times (row 2's "Click Me"), Enter (row 2's box opens, row 1's closes and its
   button shows its hint), row 2's sentence, and Tab (the focus leaves the box, with its caret).
   The main window's client area is the same in both starts; row 2's box shows a text, row 4's
   box is closed.

    queued_dialogs.py --cmake CMAKE --build BUILD_DIR --work WORK_DIR --desktop openbox|none
"""

import subprocess
import sys

from play_game import (BUTTON, EDIT, GO, GRAY, HELP_BUTTON, WAIT, WHITE, Session, all_of, die_with_parent,
                       end_processes, inset, machine_load, right_end)
from story import Failure, run_story
from queued_input import while_stopped

SENTENCES = [
    "my dog likes long walks",
    "go on up to it",
    "summer holidays are far too short",
    "it is a hot day",
]
HELP_TEXT = (17, 52, 472, 245)  # inside the help dialog
SCROLL_BAR = (HELP_TEXT[0] + HELP_TEXT[2] - 18, HELP_TEXT[1] + 2, 16, HELP_TEXT[3] - 4)
PAUSE = 0.4  # a player's pause between two inputs, in seconds


class Desktop(Session):
    """A session on Xvfb, with openbox or with no window manager, whose windows are found by
    their own (client) windows."""

    def __init__(self, args):
        super().__init__(args)
        self.wm = None
        self.help_scrolled = {}
        self.failures = []

    def set_up(self):
        binary = super().set_up()
        if self.desktop == "openbox":
            self.step = "starting openbox"
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=open(self.log("openbox.log"), "wb"),
                                       stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
            self.wait_for("openbox to manage the screen", lambda: "window id" in self.run(
                "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False))
        return binary

    def start(self, binary, name):
        """Starts the program, its output in name.log."""
        self.program_log = open(self.log(name + ".log"), "wb")
        self.log_name = name + ".log"
        self.program = subprocess.Popen([binary], cwd=self.work, env=self.env, stdout=self.program_log,
                                        stderr=subprocess.STDOUT, preexec_fn=die_with_parent)

    def program_output(self):
        return self.read(getattr(self, "log_name", "mnemox.log"))

    def stop(self):
        end_processes(self.program, self.wm, self.xvfb)

    def windows(self):
        """The mapped client windows with a name: {id: (name, (x, y, w, h))} on the screen. With a
        window manager they are a frame's children."""
        if not self.wm:
            return super().windows()
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], env=self.env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30)
        found = {}
        for wid in {int(w) for w in r.stdout.split()} - {self.root}:
            r = subprocess.run(["xwininfo", "-id", str(wid)], env=self.env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, timeout=30)
            text = r.stdout.decode(errors="replace")
            if r.returncode != 0 or 'xwininfo: Window id: ' not in text or '"' not in text.split("\n", 2)[1]:
                continue  # gone meanwhile, or without a name
            name = text.split("\n", 2)[1].split('"', 1)[1].rsplit('"', 1)[0]
            values = {}
            for line in text.splitlines():
                key, _, value = line.strip().partition(":")
                values[key] = value.strip()
            try:
                found[wid] = (name, tuple(int(values[k]) for k in (
                    "Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")))
            except (KeyError, ValueError):
                continue
        return found


def crop(shot, rect):
    """The pixels of rect, row by row."""
    x0, y0, w, h = rect
    return [shot.rgb[((y0 + y) * shot.width + x0) * 3:((y0 + y) * shot.width + x0 + w) * 3] for y in range(h)]


def differing(a, b):
    """How many pixels differ between two crops of one size."""
    if len(a) != len(b) or any(len(p) != len(q) for p, q in zip(a, b)):
        return -1
    return sum(1 for p, q in zip(a, b) for i in range(0, len(p), 3) if p[i:i + 3] != q[i:i + 3])


def pause(s):
    s.run("xdotool", "sleep", str(PAUSE))


def settled(s, rect, what, differs_from=None):
    """Waits until rect shows the same pixels on two screenshots a pause apart (and others than
    differs_from, when given): what the input given live has left there. Gives the pixels."""
    seen = [None]

    def still():
        now = crop(s.shoot(), rect)
        before, seen[0] = seen[0], now
        if differs_from is not None and differing(now, differs_from) == 0:
            return "as it was before the input"
        if before is None or differing(now, before) != 0:
            pause(s)
            return "still changing"
        return True
    s.wait_for(what, still)
    return seen[0]


def move_click(s, point, button):
    s.run("xdotool", "mousemove", str(point[0]), str(point[1]), "click", str(button))


def client(s, name, what):
    """Waits for the named window and gives its client area on the screen."""
    return s.wait_for(what, lambda: s.window_named(name))[1]


def help_round(s, queued, by):
    """Round 1: Help opened, and its text scrolled behind it by the wheel over the text or by a
    click on the scroll bar below its thumb (either scrolls it to its end). Help's text area must
    show what it showed live."""
    s.step = "Help opened and scrolled by the %s (%s)" % (by, "queued" if queued else "live")
    help_button = s.centre(s.main_rect(HELP_BUTTON))

    def places(geo):
        text = (geo[0] + HELP_TEXT[0], geo[1] + HELP_TEXT[1], HELP_TEXT[2], HELP_TEXT[3])
        bar = (geo[0] + SCROLL_BAR[0], geo[1] + SCROLL_BAR[1], SCROLL_BAR[2], SCROLL_BAR[3])
        if by == "wheel":
            return text, s.centre(inset(text, 40)), 5
        return text, (bar[0] + bar[2] // 2, bar[1] + bar[3] - 24), 1

    if queued:
        # Where Help opens is known from the first start.
        text, point, button = places(s.help_geo)
        while_stopped(s, lambda: (move_click(s, help_button, 1), move_click(s, point, button)))
        geo = client(s, "Help", "the help")
        if geo != s.help_geo:
            raise Failure("Help opened at %d,%d size %dx%d, the first time at %d,%d size %dx%d" % (geo + s.help_geo))
        live = s.help_scrolled[by]
        s.wait_for("Help's text to scroll as it did live", lambda: (
            differing(crop(s.shoot(), text), live) == 0 or
            "%d pixels differ from the text scrolled live" % differing(crop(s.last_shot, text), live)))
        s.keep("queued-help-%s" % by.replace(" ", "-"))
    else:
        move_click(s, help_button, 1)
        s.help_geo = geo = client(s, "Help", "the help")
        text, point, button = places(geo)
        at_top = settled(s, text, "Help's text at its first showing")
        move_click(s, point, button)
        s.help_scrolled[by] = settled(s, text, "Help's text to scroll on the %s" % by, differs_from=at_top)
        s.keep("live-help-%s" % by.replace(" ", "-"))
    s.key("alt+x")
    s.wait_for("Help to close on Alt+X", lambda: not s.window_named("Help"))


def play_to_score(s):
    """A game with the mouse up to its score: four sentences, Go, four answers."""
    s.step = "playing a game up to its score"
    for n, sentence in enumerate(SENTENCES, 1):
        s.click_main(BUTTON[n])
        s.screen_shows("edit box %d to open" % n, [all_of(right_end(inset(s.main_rect(EDIT[n]), 3), 40), WHITE,
                                                          "edit box %d" % n)])
        s.type(sentence)
    s.click_main(GO)
    for n in range(5):
        # The flash (its caption is blank), then its end; the answers are all wrong.
        s.wait_for("flash %d" % n, lambda: s.window_named(" ") or s.window_named("Number Right"))
        s.wait_for("flash %d to close" % n, lambda: not s.window_named(" "))
        if n < 4:
            pause(s)
            s.type("wrong")
            s.key("Return")
    return client(s, "Number Right", "the score")


def score_round(s, queued):
    """Round 2: the score closed with Alt+K, and a new game begun with the keyboard behind it.
    Gives the pixels of the main window's client area as the input leaves it."""
    play_to_score(s)
    s.step = "the score closed and a new game begun with the keys (%s)" % ("queued" if queued else "live")
    area = s.main_client
    s.run("xdotool", "sleep", "0.5")  # the score has the keyboard
    steps = [("key", "alt+k"), ("key", "Return"), ("type", SENTENCES[0])] + [("key", "shift+Tab")] * 3 + [
        ("key", "Return"), ("type", SENTENCES[1]), ("key", "Tab")]

    def give(step):
        kind, what = step
        if kind == "key":
            s.key(what)
        else:
            s.type(what)

    if queued:
        while_stopped(s, lambda: [give(step) for step in steps])
        s.wait_for("the score to close", lambda: not s.window_named("Number Right"))
        s.wait_for("the main window to show what it did live", lambda: (
            differing(crop(s.shoot(), area), s.main_after) == 0 or
            "%d pixels differ from the keys given live" % differing(crop(s.last_shot, area), s.main_after)))
        s.keep("queued-2-main")
    else:
        give(steps[0])
        s.wait_for("the score to close on Alt+K", lambda: not s.window_named("Number Right"))
        for step in steps[1:]:
            pause(s)
            give(step)
        s.main_after = settled(s, area, "the main window once the keys have been handled")
        s.keep("live-2-main")
    shot = s.last_shot
    reasons = [r for r in (
        all_of(inset(s.main_rect(EDIT[4]), 1), GRAY, "the place of row 4's closed box")(shot),
        all_of(inset(s.main_rect(EDIT[1]), 1), GRAY, "the place of row 1's closed box")(shot),
        None if sum(1 for p in crop(shot, inset(s.main_rect(EDIT[2]), 3)) for i in range(0, len(p), 3)
                    if sum(p[i:i + 3]) < 300) > 50 else "row 2's box shows no text",
    ) if r]
    if reasons:
        raise Failure("; ".join(reasons))


def one_start(s, binary, queued):
    name = "queued" if queued else "live"
    s.step = "starting the program (%s)" % name
    s.start(binary, name)
    s.main_client = None
    _, geo = s.wait_for('the main window "Mnemox"', lambda: s.window_named("Mnemox"))
    if queued and geo != s.first_main:
        raise Failure("the main window is at %d,%d size %dx%d, the first time at %d,%d size %dx%d" % (
            geo + s.first_main))
    s.first_main = s.main_client = geo
    s.run("xdotool", "sleep", "0.5")
    # A round that goes wrong is told at the end, after the rounds that follow it.
    for round in [lambda by=by: help_round(s, queued, by) for by in ("wheel", "scroll bar")] + [
            lambda: score_round(s, queued)]:
        try:
            round()
        except Failure as e:
            if not queued:
                raise
            s.failures.append("%s: %s" % (s.step, e))
            s.keep("failure-%d" % len(s.failures))
            if s.window_named("Help"):
                s.key("alt+x")
                s.wait_for("Help to close on Alt+X", lambda: not s.window_named("Help"))
    s.step = "closing the program (%s)" % name
    s.key("alt+F4")
    try:
        code = s.program.wait(WAIT)
    except subprocess.TimeoutExpired:
        raise Failure("the program is still running %.0f s after Alt+F4 (%s)" % (WAIT, machine_load()))
    if code != 0:
        raise Failure("the program ended with exit code %d" % code)


def story(s):
    binary = s.set_up()
    one_start(s, binary, queued=False)
    one_start(s, binary, queued=True)
    if s.failures:
        raise Failure("%d of 3 rounds went otherwise than live:\n  %s" % (len(s.failures), "\n  ".join(s.failures)))
    return 3


def main():
    # --desktop is this script's own; play_game's parser takes the rest.
    argv = sys.argv[1:]
    desktop = "none"
    if "--desktop" in argv:
        i = argv.index("--desktop")
        desktop = argv[i + 1] if i + 1 < len(argv) else ""
        del argv[i:i + 2]
    if desktop not in ("openbox", "none"):
        print("queued_dialogs.py: --desktop is openbox or none")
        return 2
    sys.argv[1:] = argv
    Desktop.desktop = desktop
    return run_story(__doc__, story, lambda s, rounds, seconds: (
        "%d rounds of input queued behind a dialog's opening or closing, each as it went live, %s, in %.1f s" % (
            rounds, "under openbox" if s.desktop == "openbox" else "with no window manager", seconds)),
        session_class=Desktop)


if __name__ == "__main__":
    sys.exit(main())
