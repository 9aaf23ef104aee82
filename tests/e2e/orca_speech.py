#!/usr/bin/python3
"""Plays one game of Mnemox with the keyboard under Debian's Orca, and judges what Orca speaks.

    orca_speech.py --cmake CMAKE --build BUILD_DIR --work WORK_DIR

The installed program runs on its own Xvfb server under openbox, as in play_keyboard.py, with a
private D-Bus session (and the accessibility bus that at-spi2-core starts on it), and HOME and
the XDG folders under WORK_DIR. Orca runs from Debian's package on that session, speaking
through speech-dispatcher's espeak-ng module into libao's null output, so no sound card is
needed. Nothing tells the program to serve the accessibility bus: it does so because a screen
reader runs, as on a desktop. The Orca of the test keeps apart from any other Orca of the same
user (a contributor's own screen reader, another run of this test): it neither ends one nor
waits for one, and a process named "orca" runs beside it all along and must still run at the
end (orca_session.py says how).

What Orca speaks is read from its debug log, each utterance with its time, and judged by its
words: Debian 12's Orca 43 and Debian 13's Orca 48 say the same things in their own ways, a role
as "push button" or "button", a control's name and role as one utterance or two, and both must
tell the same story. speech-dispatcher's log shows that the synthesizer made sound of it.

The story, keyboard only, as the README's whole game by keys goes: the main window with row 1's
"Click Me" spoken with its role and row; row 1 opened with Enter and a sentence typed; Shift+Tab
four times back to row 1's button, where Enter closes the box and the new caption (the hint) is
spoken; Enter opens the box again, Backspace empties it, and the caption spoken on Enter is
"Click Me" again; then the four sentences as the README says, each row's hint spoken on row 4's
button; "Enter Four Sentences" and "Go" spoken as radio buttons; Down selects "Go": "Shuffling
Words" is spoken once, while its flash is on screen ("Go" before it, unless the flash took the
focus from "Go" before Orca came to it, which Orca 48 then passes over: that is said). During
the recall, say-all and flat review of the whole window speak none of the hidden sentences, and
flat review reads the window's lines, "Enter Match" among them. Four answers, one of them wrong: each
verdict, "Correct" or "No", spoken once while its flash is on screen, the main window never
announced again, and each next prompt spoken. The score window: its title, "75% correct" and its
"Ok" button spoken once as it appears; Enter closes it. Then Down on "Enter Four Sentences" with
the rows empty: the message box read as an alert, with its text. Help opened with its button is
spoken with its instructions, and Alt+X closes it. From "Go" to the score no utterance holds a
hidden sentence, neither in what Orca spoke nor in what it handed to speech-dispatcher (say-all's
text goes there alone), and Orca never rejects what it was given to speak. Alt+F4 ends the
program.

Which sentence belongs to which number after the shuffle is read from the rows' buttons over the
accessibility bus (pyatspi); everything judged is what Orca spoke.

Needs /usr/bin/python3 with python3-pyatspi, orca, speech-dispatcher-espeak-ng, at-spi2-core and
dbus-daemon.
"""

import os
import re
import sys
import time
from typing import NamedTuple

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from play_game import FLASH  # noqa: E402
from story import Failure, run_story  # noqa: E402
from orca_session import OrcaSession, says, says_exactly, says_within, words  # noqa: E402

# Five words or more each, and hints that no other utterance of the game would say.
SENTENCES = [
    "my dog likes long walks",
    "go on up to it",
    "summer holidays are far too short",
    "it is a hot day",
]
WRONG = "this is not any of them"

class GameSession(OrcaSession):
    """The Orca session, played at Orca's pace."""

    keys_echoed = True  # Orca speaks the keys it reads from the X server, Enter among them

    def keyboard_back(self):
        """After a dialog has gone: the main window has the keyboard again, and Orca has said what
        it says of it."""
        self.settle()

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


def main_window(s):
    """The main window on the accessibility bus, and pyatspi."""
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
    return main, pyatspi


def focus_gone_before_read(s, mark, name):
    """Orca's log since mark says that the control named name had lost its focus again by the time
    Orca came to the event of its focus (so Orca left it unsaid)."""
    log = s.log_since(mark)
    lost = re.search(r"\[[^\]]*\b%s'?\] lacks focused state" % re.escape(name), log)
    # Orca reads the state afresh before it gives up on the focus.
    return bool(lost and "did not update state" in "\n".join(log[lost.end():].split("\n")[:5]))


def window_taken_silently(s, mark, name):
    """Orca's log since mark says that Orca, coming late to the events of the dialog named name
    (a backlog of the click that opened it), found the dialog already the active window and made
    it its focus without a word before it came to the dialog's own activation, which it then
    passes over as told."""
    log = s.log_since(mark)
    silent = re.search(r"[Cc]hanging locus ?[Oo]f ?[Ff]ocus from .*? to \[dialog \| %s\] ?\.? Notify: False"
                       % re.escape(name), log)
    activated = re.search(r"Dequeued[^\n]*window:activate[^\n]*\b%s\b" % re.escape(name), log)
    return bool(silent and activated and silent.start() < activated.start())


def label_of(pyatspi, accessible):
    """The name of what labels accessible (its labelled-by relation), or ""."""
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets():
            return relation.getTarget(0).name
    return ""


def row_hints(s):
    """The rows' hints in row order, as the rows' buttons carry them (read over the bus)."""
    main, pyatspi = main_window(s)
    hints = {}
    for c in main:
        if c is not None and c.getRole() == pyatspi.ROLE_PUSH_BUTTON and label_of(pyatspi, c).startswith("Row "):
            hints[int(label_of(pyatspi, c)[4:])] = c.name
    if sorted(hints) != [1, 2, 3, 4]:
        raise Failure("the rows' buttons found: %s" % hints)
    return [hints[n] for n in (1, 2, 3, 4)]


def row_button(n, name="Click Me"):
    """A row's button as Orca speaks it when the focus comes to it: its row, the number that labels
    it, then its caption and role."""
    return ["Row %d." % n, name + " push button."]


def answer_box(n):
    """The answer box as Orca speaks it when the focus comes to it: Orca 43 says the prompt that
    labels it and its role, Orca 48 its name and role, then the prompt it answers."""
    return [("Answer text.", ""), "Enter the sentence for number %d." % n, ("text.", "")]


def caption(text, row):
    """A focused button's new caption as Orca speaks it: alone, with the button's role again, or
    (Orca 48) as the whole button anew, after its row."""
    return (text, text + " push button.", "Row %d %s push button." % (row, text))


def no_sentence(s, mark, what):
    """No hidden sentence in what Orca spoke or handed to speech-dispatcher since mark."""
    for text in s.texts_since(mark) + s.synthesized_since(mark):
        for sentence in SENTENCES:
            if says_within(text, sentence):
                raise Failure("%s: Orca spoke the hidden sentence %r in %r" % (what, sentence, text))


def index_of(said, text):
    """Where text is first said in said, alone or at the start of an utterance; None if nowhere."""
    return next((i for i, t in enumerate(said) if (words(t) + " ").startswith(words(text) + " ")), None)


def begins_with(said, expected):
    """The first utterances of said are the expected texts (as says_exactly judges)."""
    return any(says_exactly(said[:n], expected) for n in range(1, len(expected) + 1))


def start_game(s, binary):
    """The program started: its main window spoken, and row 1's button, which has the focus."""
    s.step = "starting the program"
    mark = s.mark()
    s.start_program(binary)
    s.wait_for('the main window "Mnemox"', lambda: s.window_named("Mnemox"))
    s.focused("Mnemox")
    s.expect("the main window and row 1's button", mark, ["Mnemox frame."] + row_button(1))
    s.settle()


class Typed(str):
    """Text typed word by word, among a step's keys."""


class Step(NamedTuple):
    """One step of the story: its keys pressed in turn, from a quiet start, and what Orca says of
    them."""
    what: str            # what Orca is to say, as a failure names it
    keys: list           # xdotool's key names; a Typed among them is typed
    said: object = None  # the utterances Orca says then, in this order (as s.expect judges them), or
    #                      a function of the session that gives them once the keys are pressed
    window: str = None   # a window to wait for before judging: its title to come, "-" and it to go
    within: tuple = ()   # texts said somewhere in what Orca says by the time it has gone quiet


def play_steps(s, phase, steps):
    """Plays the steps in turn; gives the mark the last one began at."""
    for step in steps:
        s.step = "%s: %s" % (phase, step.what)
        s.settle()
        mark = s.mark()
        for key in step.keys:
            if isinstance(key, Typed):
                s.type(key)
            else:
                s.key(key)
        if step.window and step.window.startswith("-"):
            s.wait_for("the window %r to close" % step.window[1:], lambda: not s.window_named(step.window[1:]))
        elif step.window:
            s.wait_for("the window %r" % step.window, lambda: s.window_named(step.window))
        if step.said:
            s.expect(step.what, mark, step.said(s) if callable(step.said) else step.said)
        if step.within:
            s.settle()
            said = s.texts_since(mark)
            for text in step.within:
                if not any(says_within(t, text) for t in said):
                    raise Failure("%s: Orca did not say %r; it said %s" % (step.what, text, said))
    return mark


def new_hint(row):
    """What Orca says as row's button, focused, takes its sentence's hint for its caption."""
    def said(s):
        hint, = s.wait_for("row %d's hint" % row, lambda: (
            (row_hints(s)[row - 1],) if row_hints(s)[row - 1] != "Click Me" else "Click Me"))
        return [caption(hint, row)]
    return said


# Row 1's caption as it changes on the focused button: the hint, then "Click Me" again.
ROW1_CAPTION = [
    Step("row 1's box open, its sentence typed", ["Return", Typed(SENTENCES[0])]),
    Step("row 1's button after four Shift+Tabs", ["shift+Tab"] * 4, row_button(1)),
    Step("the new caption of the focused button", ["Return"], new_hint(1)),
    Step("row 1's box open again, its text selected, and emptied", ["Return", "BackSpace"]),
    Step("row 1's button again", ["shift+Tab"] * 4),
    Step('the caption "Click Me" again', ["Return"], [caption("Click Me", 1)]),
]

# The four sentences, as the README's keys paragraph says: from row n's box, Shift+Tab goes back
# over the rows' buttons from row 4's, so 4 - n of them reach the next row's button.
FOUR_SENTENCES = [step for n, sentence in enumerate(SENTENCES, 1) for step in (
    Step("row %d's box open, its sentence typed" % n, ["Return", Typed(sentence)]),
    Step("row %d's button" % min(n + 1, 4), ["shift+Tab"] * max(4 - n, 1), row_button(min(n + 1, 4))))] + [
    Step("row 4's hint as its caption changes", ["Return"], new_hint(4)),
    Step('"Enter Four Sentences" as a selected radio button', ["Tab"], ["Enter Four Sentences.", "selected radio button"]),
]


def enter_sentences(s, binary):
    """The program started; row 1's caption spoken as it changes; the four sentences typed as the
    README's keys paragraph says, each row's button spoken on the way; the focus on "Enter Four
    Sentences". Gives the rows' hints."""
    start_game(s, binary)
    play_steps(s, "row 1's caption", ROW1_CAPTION)
    play_steps(s, "the four sentences", FOUR_SENTENCES)
    hints = s.wait_for("the hints", lambda: (lambda h: h if "Click Me" not in h else "hints %s" % h)(row_hints(s)))
    s.settle()
    return hints


def select_go(s):
    """Down selects "Go": "Go" (unless the flash took the focus from it first), "Shuffling Words"
    once while its flash is up, then the answer box with its prompt. Gives the mark it began at."""
    s.step = "Go"
    go = s.mark()
    started = time.time()
    s.key_now("Down")
    times = s.flash_times(started)
    s.expect("the answer box with its prompt", go, answer_box(1))
    spoken_once_during(s, go, "Shuffling Words.", times, "the shuffle's flash")
    said = s.texts_since(go)
    if not begins_with(said, ["Go.", "selected radio button"]):
        # The flash takes the keyboard from "Go" as it comes up; a reader that comes to the focus
        # event late finds it gone, and goes on to the flash.
        if not (begins_with(said, ["notification.", "Shuffling Words."]) and focus_gone_before_read(s, go, "Go")):
            raise Failure('Down on "Enter Four Sentences": Orca said %s' % said)
        print('NOTE: Orca did not say "Go": the flash had taken the focus from it by the time Orca came to '
              'its focus event, and Orca passes over a focus that is gone.')
    return go


def review_recall(s):
    """Say-all and flat review of the whole window during the recall (Orca's own key commands):
    every line read, none of the hidden sentences."""
    # Say-all reads on from the focus, the empty answer box, so it may say nothing; flat review
    # goes over every line of the window, the hidden boxes' places included.
    mark = play_steps(s, "reading the window during the recall", [
        Step("say-all and flat review", ["KP_Add", "KP_Subtract"] + ["KP_Home"] * 12 + ["KP_Up"] + ["KP_Prior"] * 14
             + ["KP_Subtract"], within=("Entering flat review.", "Enter Match", "selected Go", "Row 4", "Row 2",
                                        "Leaving flat review."))])
    no_sentence(s, mark, "say-all and flat review")


# The four answers (None: the number's sentence), the third wrong, each with the verdict Orca is to
# say of it; and what it says of the score window as it comes up.
ANSWERS = [(None, "Correct."), (None, "Correct."), (WRONG, "No."), (None, "Correct.")]
SCORE = ["alert Number Right.", "75% correct.", "Ok push button."]


def answer_and_score(s, hints, go):
    """Four answers, the third wrong: each verdict spoken once while its flash is up, then the next
    prompt; the score's title, text and Ok once as it comes up; from Go on the main window never
    announced again and no hidden sentence spoken; Enter closes the score, back on row 1's button.
    Gives the verdicts spoken."""
    shuffled = [SENTENCES[hints.index(h)] for h in row_hints(s)]
    verdicts = []
    for n, (given, verdict) in enumerate(ANSWERS, 1):
        s.step = "answer %d" % n
        s.type(given or shuffled[n - 1])
        mark = s.mark()
        started = time.time()
        s.key_now("Return")
        times = s.flash_times(started)
        if n < 4:
            s.expect("the prompt for number %d" % (n + 1), mark, ["Enter the sentence for number %d" % (n + 1)])
        else:
            s.wait_for('the score window "Number Right"', lambda: s.window_named("Number Right"))
        spoken_once_during(s, mark, verdict, times, "verdict %d" % n)
        verdicts.append(verdict)
        if n < 4:
            s.keyboard_back()
            said = s.texts_since(mark)
            expected = ["notification.", verdict, "Enter the sentence for number %d" % (n + 1)]
            if s.keys_echoed:
                returns = [i for i, t in enumerate(said) if says(t, "return")]
                said = said[returns[-1]:] if returns else said
                expected = ["return"] + expected
            elif said and says_exactly(said[:1], ["return"]):
                # Orca may echo the Enter that the program passes on to it; whether it speaks the
                # key events it gets over the bus is its own affair.
                said = said[1:]
            if not says_exactly(said, expected):
                raise Failure("around verdict %d Orca said %s, expected %s" % (n, said, expected))

    s.step = "the score"
    s.focused("Number Right")
    score = SCORE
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
    s.wait_for("the score window to close", lambda: not s.window_named("Number Right"))
    s.keyboard_back()
    s.expect("sentence entry again, on row 1's button", mark, row_button(1))
    s.settle()
    return verdicts


# Go with the rows empty: the message box read as an alert with its text, the focus back on Go;
# Help opened with its button, read as a dialog with its instructions, closed with Alt+X.
EMPTY_ROWS_AND_HELP = [
    Step('"Enter Four Sentences"', ["Tab"] * 4, ["Enter Four Sentences.", "selected radio button"]),
    Step("the message box", ["Down"], ["alert mnemox.", "All sentences must be at least 5 words.", "OK push button."],
         window="mnemox"),
    Step("the focus back on Go, not selected", ["Return"], ["Go.", "not selected radio button"], window="-mnemox"),
    # From "Enter Four Sentences" on to Help, past the hidden recall controls.
    Step("the Help button", ["Tab"], ["Help push button."]),
    Step("the help dialog and its instructions", ["Return"], ["Help dialog."], window="Help",
         within=("This memory game is in two parts.",)),
    Step("the help window to close on Alt+X", ["alt+x"], window="-Help"),
]


def go_with_empty_rows_and_help(s):
    play_steps(s, "Go with empty rows and help", EMPTY_ROWS_AND_HELP)
    s.settle()


def play(s):
    binary = s.set_up()
    s.step = "starting speech-dispatcher and Orca"
    s.start_speech()
    hints = enter_sentences(s, binary)
    go = select_go(s)
    review_recall(s)
    verdicts = answer_and_score(s, hints, go)
    go_with_empty_rows_and_help(s)
    s.end_game()
    return verdicts, len(s.spoken)


def main():
    return run_story(__doc__, play, lambda s, result, seconds: (
        "played a whole game under Orca in %.1f s; verdicts spoken: %s; %d utterances" % (
            seconds, ", ".join(result[0]), result[1])), session_class=GameSession, last_resort=560, screen=False)


if __name__ == "__main__":
    sys.exit(main())
