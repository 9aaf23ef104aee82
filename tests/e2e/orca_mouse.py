#!/usr/bin/python3
"""Plays one game of Mnemox with the mouse under Debian's Orca, and judges what Orca speaks.

    orca_mouse.py --cmake CMAKE --build BUILD_DIR --work WORK_DIR [--mouse-review]

The session is orca_speech.py's (orca_session.py says how its Orca keeps apart from any other),
with Orca's default settings: the pointer is not reviewed, and what Orca speaks follows the
focus that the clicks move. The player clicks where each control is on the screen (its place
read over the accessibility bus), and types only the sentences and answers.

With --mouse-review, Orca's mouse review is on: Orca also speaks what comes under the pointer as
it moves, and the verdicts, prompts and the score are still spoken once each. (Orca speaks a
button the pointer moves onto, and again as the click gives it the focus: that is Orca's way.)

The story: each row's "Click Me" clicked, its box clicked into and its sentence typed, the button
clicked again to close it; "Go" clicked. Then four answers, one of them wrong, each typed into the
answer box and submitted with a click on "Enter Match": each verdict, "Correct" or "No", spoken
once while its flash is on screen, and each next prompt ("Enter the sentence for number 2" to 4)
spoken once after it, as a keyboard player hears it. The score "75% correct" is spoken once as it
comes up, and a click on its "Ok" starts a new game. A click on "Go" with the rows empty brings
the message box, whose text is spoken once; a click on "Help" brings Help, its instructions read, and
spoken as a dialog (with mouse review on Orca may leave "dialog" unsaid, which is said).
From "Go" to the score no hidden sentence is spoken, nor handed to speech-dispatcher, and the main
window is never announced again.

Needs what orca_speech.py needs.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from story import Failure, run_story  # noqa: E402
from orca_session import says_within  # noqa: E402
from orca_speech import (SENTENCES, WRONG, GameSession, label_of, main_window, no_sentence, row_button, row_hints,  # noqa: E402
                         spoken_once_during, start_game, window_taken_silently)


class MouseSession(GameSession):
    """The Orca session, played with the pointer at Orca's pace."""

    def __init__(self, args):
        super().__init__(args)
        if args.mouse_review:
            self.orca_settings = {"enableMouseReview": True}

    def click(self, screen_rect):
        x, y, w, h = screen_rect
        self.run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1")

    def control(self, window, test, what):
        """The place on the screen of the first shown control of the program's window that test
        accepts, read over the bus."""
        def find():
            import pyatspi
            win = main_window(self)[0] if window == "Mnemox" else self.other_window(window)
            for c in descendants(win):
                if c is None or not test(c, pyatspi):
                    continue
                if not c.getState().contains(pyatspi.STATE_SHOWING):
                    continue
                e = c.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                if e.width > 0 and e.height > 0:
                    return (e.x, e.y, e.width, e.height)
            return "%s not shown" % what
        return self.wait_for(what, find)

    def other_window(self, name):
        import pyatspi
        desktop = pyatspi.Registry.getDesktop(0)
        app = next((a for a in desktop if a is not None and a.get_process_id() == self.program.pid), None)
        win = next((w for w in app if w is not None and w.name == name), None) if app else None
        if win is None:
            raise Failure("no window %r on the accessibility bus" % name)
        return win

    def click_on(self, window, test, what):
        self.click(self.control(window, test, what))
        self.settle()


def descendants(accessible):
    """The objects under accessible, depth first (a message box's button lies in its button box)."""
    for c in accessible:
        if c is not None:
            yield c
            yield from descendants(c)


def button(name):
    return lambda c, a: c.getRole() == a.ROLE_PUSH_BUTTON and c.name == name


def rows_button(n):
    return lambda c, a: c.getRole() == a.ROLE_PUSH_BUTTON and label_of(a, c) == "Row %d" % n


def box(name):
    return lambda c, a: c.getRole() == a.ROLE_TEXT and c.name == name


def radio(name):
    return lambda c, a: c.getRole() == a.ROLE_RADIO_BUTTON and c.name == name


def said(s, mark, text):
    """text is said since mark, in an utterance of its own or among other words."""
    return any(says_within(t, text) for t in s.texts_since(mark)) or "spoken since: %s" % s.texts_since(mark)


def once(s, mark, text, what):
    """text is said in exactly one utterance since mark."""
    hits = [t for t in s.texts_since(mark) if says_within(t, text)]
    if len(hits) != 1:
        raise Failure("%s: Orca said %r %d times; it said: %s" % (what, text, len(hits), s.texts_since(mark)))


def play(s):
    binary = s.set_up()
    s.step = "starting speech-dispatcher and Orca"
    s.start_speech()

    start_game(s, binary)

    for n, sentence in enumerate(SENTENCES, 1):
        s.step = "typing sentence %d" % n
        s.click_on("Mnemox", rows_button(n), "row %d's button" % n)
        s.click_on("Mnemox", box("Sentence %d" % n), "row %d's box" % n)
        s.type(sentence)
        s.settle()
        s.click_on("Mnemox", rows_button(n), "row %d's button" % n)
    hints = s.wait_for("the hints", lambda: (lambda h: h if "Click Me" not in h else "hints %s" % h)(row_hints(s)))

    s.step = "Go"
    go = s.mark()
    place = s.control("Mnemox", radio("Go"), '"Go"')
    started = time.time()
    s.click(place)
    times = s.flash_times(started)
    s.wait_for("Orca to say the first prompt", lambda: said(s, go, "Enter the sentence for number 1"))
    spoken_once_during(s, go, "Shuffling Words.", times, "the shuffle's flash")
    s.settle()
    once(s, go, "Enter the sentence for number 1", "the first prompt")

    shuffled = [SENTENCES[hints.index(h)] for h in row_hints(s)]
    verdicts = []
    for n in range(1, 5):
        s.step = "answer %d" % n
        if n == 1:
            s.click_on("Mnemox", box("Answer"), "the answer box")
        s.type(WRONG if n == 3 else shuffled[n - 1])
        s.settle()
        place = s.control("Mnemox", button("Enter Match"), '"Enter Match"')
        mark = s.mark()
        started = time.time()
        s.click(place)
        times = s.flash_times(started)
        verdict = "No." if n == 3 else "Correct."
        if n < 4:
            prompt = "Enter the sentence for number %d" % (n + 1)
            s.wait_for("Orca to say the prompt for number %d" % (n + 1), lambda: said(s, mark, prompt))
        else:
            s.wait_for('the score window "Number Right"', lambda: s.window_named("Number Right"))
        spoken_once_during(s, mark, verdict, times, "verdict %d" % n)
        s.settle()
        if n < 4:
            once(s, mark, "Enter the sentence for number %d" % (n + 1), "the prompt after answer %d" % n)
        verdicts.append(verdict)

    s.step = "the score"
    s.focused("Number Right")
    s.wait_for("Orca to say the score", lambda: said(s, mark, "75% correct"))
    s.settle()
    once(s, mark, "75% correct", "the score")
    if any(says_within(t, "frame") for t in s.texts_since(go)):
        raise Failure("the main window was announced again during the recall: %s" % s.texts_since(go))
    no_sentence(s, go, "from Go to the score")
    mark = s.mark()
    s.click_on("Number Right", button("Ok"), 'the score\'s "Ok"')
    s.wait_for("the score window to close", lambda: not s.window_named("Number Right"))
    s.expect("sentence entry again", mark, row_button(1))
    s.settle()

    s.step = "Go with empty rows"
    mark = s.mark()
    s.click_on("Mnemox", radio("Go"), '"Go"')
    s.wait_for('the message box "mnemox"', lambda: s.window_named("mnemox"))
    s.wait_for("Orca to say the message", lambda: said(s, mark, "All sentences must be at least 5 words"))
    s.settle()
    once(s, mark, "All sentences must be at least 5 words", "the message")
    s.click_on("mnemox", button("OK"), 'the message\'s "OK"')
    s.wait_for("the message box to close", lambda: not s.window_named("mnemox"))

    s.step = "help"
    mark = s.mark()
    s.click_on("Mnemox", button("Help"), '"Help"')
    s.wait_for('the help window "Help"', lambda: s.window_named("Help"))
    s.wait_for("Orca to read the instructions", lambda: said(s, mark, "This memory game is in two parts."))
    s.settle()
    if not said(s, mark, "Help dialog") is True:
        if window_taken_silently(s, mark, "Help"):
            # Behind on the click's events (Orca 43 with mouse review, busy with the pointer),
            # Orca came to the button's press once Help was up, took the desktop's active window
            # as it was then for its focus, unsaid, and passed over Help's own activation after:
            # the reader's backlog, not the program's order of events (Orca 48 says "Help dialog").
            print('NOTE: Orca came to the click\'s events after Help was up, and took Help for its focus '
                  'without a word: %s' % s.texts_since(mark))
        else:
            raise Failure("Help opened by a click was not spoken as a dialog: %s" % s.texts_since(mark))
    s.click_on("Help", button("Exit"), 'the help\'s "Exit"')
    s.wait_for("the help window to close", lambda: not s.window_named("Help"))

    s.end_game(sound=False)
    return verdicts, len(s.spoken)


def main():
    def options(parser):
        parser.add_argument("--mouse-review", action="store_true")
    return run_story(__doc__, play, lambda s, result, seconds: (
        "played a whole game with the mouse under Orca in %.1f s; verdicts spoken: %s; %d utterances" % (
            seconds, ", ".join(result[0]), result[1])),
        session_class=MouseSession, last_resort=560, screen=False, options=options)


if __name__ == "__main__":
    sys.exit(main())
