#!/usr/bin/env python3
"""Input that piles up while the game is busy, through a real X server.

The installed program runs on its own Xvfb, with no window manager. While the game is stopped
(SIGSTOP), xdotool queues real input in the X server; the game is then resumed (SIGCONT) and finds
it all waiting at once, as on a machine too busy to keep up. Each piece must be handled in the
order it came, once, on what the screen shows when its turn comes, as if the player had waited:

1. "Go" with empty rows opens the message box. Stopped: Return (closes the box), a click on row 1's
   "Click Me", "hello" typed (the X server gives the keys to the box, which has the keyboard),
   a click on "Help". Resumed: the box is gone, row 1's box is open (the click came after the
   spring-back to "Enter Four Sentences") with the text typed in it, and the help is shown.
2. Stopped again, with the help open: a click on its "Exit" (closes the help), a click on row 1's
   "Click Me" (closes row 1), a click on row 2's (opens row 2). Resumed: the help is gone, row 1
   closed, row 2 open.
3. "hello" typed live into row 2's box must look, pixel for pixel, as the queued "hello" looked
   in row 1's box.

Lost input, input handled twice or out of its order leaves another screen.

    queued_input.py --cmake CMAKE --build BUILD_DIR --work WORK_DIR
"""

import os
import signal
import sys
import time

from play_game import BUTTON, EDIT, GO, GRAY, HELP, HELP_BUTTON, WHITE, all_of, inset, right_end, selected, within
from story import Failure, run_story


HELP_EXIT = (345, 11, 89, 33)  # inside the help dialog


def rows(s, open_row):
    """Checks that only row open_row's edit box is open (None: none is)."""
    checks = []
    for n in EDIT:
        if n == open_row:
            checks.append(all_of(right_end(inset(s.main_rect(EDIT[n]), 3), 40), WHITE, "edit box %d open" % n))
        else:
            checks.append(all_of(inset(s.main_rect(EDIT[n]), 1), GRAY, "edit box %d closed" % n))
    return checks




def dark_pixels(shot, rect):
    """Which pixels of rect are dark, the strokes of a text, from its first stroke to its last
    (the boxes' texts may stand a pixel apart within them)."""
    x0, y0, w, h = rect
    rows = [[(p is not None and sum(p) < 3 * 100) for p in (shot.pixel(x, y) for x in range(x0, x0 + w))]
            for y in range(y0, y0 + h)]
    used_rows = [i for i, row in enumerate(rows) if any(row)]
    used_columns = [j for j in range(w) if any(row[j] for row in rows)]
    if not used_rows:
        return []
    return [row[used_columns[0]:used_columns[-1] + 1] for row in rows[used_rows[0]:used_rows[-1] + 1]]


def text_in(rect, label):
    """A text at least 12 pixels wide in rect: more than the caret."""
    def check(shot):
        strokes = dark_pixels(shot, rect)
        columns = sum(1 for j in range(len(strokes[0])) if any(row[j] for row in strokes)) if strokes else 0
        return None if columns >= 12 else "%s shows no text (%d dark columns)" % (label, columns)
    return check


def same_text(strokes, rect, label):
    """rect shows, stroke for stroke, the text whose strokes were read elsewhere."""
    def check(shot):
        here = dark_pixels(shot, rect)
        if here == strokes:
            return None
        return "%s shows another text (%d dark pixels where the one typed live has %d)" % (
            label, sum(map(sum, strokes)), sum(map(sum, here)))
    return check


def while_stopped(s, queue):
    """Stops the game, queues real input with queue(), gives the X server a moment to take it all,
    and resumes the game."""
    os.kill(s.program.pid, signal.SIGSTOP)
    try:
        queue()
        s.run("xdotool", "sleep", "0.3")
    finally:
        os.kill(s.program.pid, signal.SIGCONT)


def click_at(s, rect):
    x, y = s.centre(s.main_rect(rect))
    s.run("xdotool", "mousemove", str(x), str(y), "click", "1")


def story(s):
    binary = s.set_up()
    s.step = "starting the program"
    s.start_program(binary)
    s.wait_for('the main window "Mnemox"', lambda: s.window_named("Mnemox"))
    s.screen_shows("sentence entry", [selected(s, 1)] + rows(s, None))

    s.step = "Return, a click on row 1 and a click on Help queued behind it"
    s.click_main(GO)
    s.wait_for('the message box "mnemox"', lambda: s.window_named("mnemox"))
    time.sleep(0.2)  # the box has the keyboard focus

    def first():
        s.key("Return")
        click_at(s, BUTTON[1])
        s.run("xdotool", "type", "--delay", "20", "hello")
        click_at(s, HELP_BUTTON)
    while_stopped(s, first)
    s.wait_for("the help", lambda: s.window_named("Help"))
    # The help covers the rows below the first and the radio buttons.
    shot = s.screen_shows("row 1 open beside the help with the text typed, the message box gone",
                          [text_in(inset(s.main_rect(EDIT[1]), 3), "edit box 1")])
    queued_text = dark_pixels(shot, inset(s.main_rect(EDIT[1]), 3))
    if s.window_named("mnemox"):
        raise Failure("the message box is still open")
    s.keep("01-row1-and-help")

    s.step = "Exit, a click on row 1 and a click on row 2 queued behind it"
    s.run("xdotool", "getwindowfocus", check=False)

    def second():
        x, y = s.centre(within(HELP, HELP_EXIT))
        s.run("xdotool", "mousemove", str(x), str(y), "click", "1")
        click_at(s, BUTTON[1])
        click_at(s, BUTTON[2])
    while_stopped(s, second)
    s.wait_for("the help to close", lambda: not s.window_named("Help"))
    s.screen_shows("row 1 closed and row 2 open", [selected(s, 1)] + rows(s, 2))
    s.keep("02-row2")
    time.sleep(0.5)  # nothing more comes of it
    s.screen_shows("still row 2 alone", rows(s, 2))
    if s.window_named("Help") or s.window_named("mnemox"):
        raise Failure("a window opened after the queued input: %s" % s.describe_windows())

    # What the keys queued in the first round typed, letter for letter: the same word typed live
    # into row 2's box (the focus then leaves it, as it had left row 1's for the help) looks the
    # same. A letter lost, doubled or swapped in the queue looks otherwise.
    s.step = "the queued text against the same text typed live"
    s.run("xdotool", "type", "--delay", "20", "hello")
    s.key("Tab")
    s.screen_shows("row 2's box with the text the queued keys typed in row 1's",
                   [same_text(queued_text, inset(s.main_rect(EDIT[2]), 3), "edit box 2")])
    return 2


def main():
    return run_story(__doc__, story, lambda s, rounds, seconds: (
        "%d rounds of input queued while the game was stopped, each handled in its order, in %.1f s" % (
            rounds, seconds)))


if __name__ == "__main__":
    sys.exit(main())
