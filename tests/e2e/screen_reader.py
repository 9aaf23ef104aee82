#!/usr/bin/python3
"""Plays one game of Mnemox over the accessibility bus, as a screen reader's client sees it.

The program is installed and started on its own Xvfb server as play_game.py does it, with a
private D-Bus session of its own and the accessibility bus that at-spi2-core starts on it; the
program is told to serve that bus (QT_LINUX_ACCESSIBILITY_ALWAYS_ON). Everything is read and done
over the accessibility bus with pyatspi, as a reader does: no mouse, no screenshot.

    screen_reader.py --cmake CMAKE --build BUILD_DIR --work WORK_DIR

The story: the main window's controls with their roles (radio buttons as radio buttons, checked or
not, pictures as images, the hyphen lines as separators, no nameless patches of colour, the rows'
buttons with their row); Toggle on the selected "Enter Four Sentences" changes nothing; Press on
"Go" with no sentences brings up the message box as an alert, whose OK is pressed; 120
characters inserted into row 1's box are told as the 80 it keeps; each write is answered with
whether it took effect (false on a hidden box, or when the box is full), counted in characters
(4 emoji with length 4 all kept), and of a text written with a leading U+FEFF, the rest; each row
opened with its button's Press and its sentence inserted through the editable text; Press on "Go"
starts the game; during the recall no object of the program, nor any text-changed event since
"Go", tells one of the four sentences; the answer box carries the prompt, and a reader is told
each time it changes; four answers; the message box, each flash and the score come up once each,
with the role a reader presents them by (the message box and the score as alerts that take the
focus, each flash as a notification that does not) and their texts (name, description and the
labels it shows).

This checks what the program offers a reader, not what a reader says of it: orca_speech.py plays
the game under Debian's Orca and judges what Orca speaks.

Needs /usr/bin/python3 with python3-pyatspi, at-spi2-core and dbus-daemon.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from play_game import WAIT, Session, start_private_bus  # noqa: E402
from story import Failure, run_story  # noqa: E402

SENTENCES = [
    "The cat sat on the mat",
    "Jack and Jill went up the hill",
    "An apple a day keeps the doctor away",
    "Early to bed and early to rise",
]
WRONG = "Not one of the four sentences"


class Reader:
    """A screen reader's view of the program: the accessible tree and the events it is told."""

    def __init__(self, s):
        self.s = s
        self.events = []  # (kind, source name, source role, any_data as text)
        self.heard = []  # what was heard when each dialog came up

    def connect(self):
        import gi
        gi.require_version("Atspi", "2.0")
        import pyatspi
        from gi.repository import GLib
        self.pyatspi = pyatspi
        self.GLib = GLib
        self.context = GLib.MainContext.default()
        pyatspi.Registry.registerEventListener(self.on_event, "window:activate", "object:text-changed",
                                               "object:property-change:accessible-description",
                                               "object:state-changed:showing")

    def pump(self, seconds=0.05):
        end = time.monotonic() + seconds
        while True:
            while self.context.pending():
                self.context.iteration(False)
            if time.monotonic() >= end:
                return
            time.sleep(0.01)

    def wait_for(self, what, condition, timeout=WAIT):
        deadline = time.monotonic() + timeout
        reason = None
        while True:
            self.pump()
            try:
                result = condition()
            except Exception as e:  # an object gone or not there yet: look again
                result = "%s: %s" % (type(e).__name__, e)
            if result and not isinstance(result, str):
                return result
            reason = result or reason
            if self.s.program.poll() is not None:
                raise Failure("the program ended (exit code %d) while waiting for %s" % (self.s.program.returncode, what))
            if time.monotonic() > deadline:
                raise Failure("timed out after %.0f s waiting for %s%s" % (timeout, what, " (%s)" % reason if reason else ""))

    # -- the tree --

    def application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.get_process_id() == self.s.program.pid:
                return app
        return None

    def window(self, name):
        app = self.application()
        if app is None:
            return "the program is not on the accessibility bus yet"
        for w in app:
            if w is not None and w.name == name:
                return w
        return "no window named %r" % name

    @staticmethod
    def child(parent, name, role=None):
        for c in parent:
            if c is not None and c.name == name and (role is None or c.getRole() == role):
                return c
        raise Failure("%r has no child %r%s" % (parent.name, name, " of role %s" % role if role else ""))

    @staticmethod
    def walk(acc):
        yield acc
        for c in acc:
            if c is not None:
                yield from Reader.walk(c)

    def text_of(self, acc):
        try:
            return acc.queryText().getText(0, -1)
        except NotImplementedError:
            return None
        except self.GLib.Error as e:  # the object gave its text up, as a hidden box does
            if "No such object path" in str(e) or "not implemented" in str(e).lower():
                return None
            raise

    def checked(self, acc):
        return acc.getState().contains(self.pyatspi.STATE_CHECKED)

    def showing(self, acc):
        return acc.getState().contains(self.pyatspi.STATE_SHOWING)

    def do(self, acc, action):
        act = acc.queryAction()
        names = [act.getName(i) for i in range(act.nActions)]
        for i, n in enumerate(names):
            if n.lower() == action.lower():
                act.doAction(i)
                return
        raise Failure("%r offers no action %r, only %s" % (acc.name, action, names))

    # -- what the reader is told --

    def on_event(self, event):
        try:
            source = event.source
            name, role = source.name, source.getRole()
        except Exception:
            name, role = "?", None
        self.events.append((event.type, name, role, str(event.any_data)))
        # A window comes up as a dialog or alert that the reader goes to, or as a notification
        # that the reader reads where it stands.
        if event.type.startswith("window:activate") and role != self.pyatspi.ROLE_FRAME or \
                event.type.startswith("object:state-changed:showing") and event.detail1 and \
                role == self.pyatspi.ROLE_NOTIFICATION:
            self.heard.append([source.getRoleName()] + self.spoken(source))

    def spoken(self, window):
        """What a reader says as a dialog comes up: its name and description, then each label it shows."""
        said = [t for t in (window.name, window.description) if t]
        for c in window:
            if c is not None and c.getRole() in (self.pyatspi.ROLE_LABEL, self.pyatspi.ROLE_STATIC) and \
                    c.name and self.showing(c):
                said.append(c.name)
        return said


def label_of(py, accessible):
    """The name of what labels accessible (its labelled-by relation), or ""."""
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == py.RELATION_LABELLED_BY and relation.getNTargets():
            return relation.getTarget(0).name
    return ""


def read_game(s: Session, r: Reader):
    py = r.pyatspi
    main = r.wait_for('the main window "Mnemox" on the accessibility bus', lambda: r.window("Mnemox"))

    s.step = "reading the main window"
    radio1 = r.child(main, "Enter Four Sentences")
    radio2 = r.child(main, "Go")
    for radio, checked in ((radio1, True), (radio2, False)):
        if radio.getRole() != py.ROLE_RADIO_BUTTON:
            raise Failure("%r is read as %s, not as a radio button" % (radio.name, radio.getRoleName()))
        if r.checked(radio) != checked:
            raise Failure("%r is read as %s" % (radio.name, "not checked" if checked else "checked"))
    children = [c for c in main if c is not None]
    nameless = [c.getRoleName() for c in children if not c.name]
    if nameless:
        raise Failure("objects without a name in the main window: %s" % nameless)
    roles = [c.getRole() for c in children]
    if roles.count(py.ROLE_SEPARATOR) != 3 or roles.count(py.ROLE_IMAGE) != 6:
        raise Failure("expected 3 separators and 6 images, found %d and %d" % (
            roles.count(py.ROLE_SEPARATOR), roles.count(py.ROLE_IMAGE)))
    buttons = [c for c in children if c.getRole() == py.ROLE_PUSH_BUTTON and c.name == "Click Me"]
    labels = [label_of(py, b) for b in buttons]
    if sorted(labels) != ["Row 1", "Row 2", "Row 3", "Row 4"] or any(b.description for b in buttons):
        raise Failure("the rows' buttons are labelled %s and described as %s" % (labels, [b.description for b in buttons]))
    rows = {int(label[-1]): b for label, b in zip(labels, buttons)}
    edits = {n: r.child(main, "Sentence %d" % n, py.ROLE_TEXT) for n in rows}

    s.step = "Toggle on the selected radio button"
    r.do(radio1, "Toggle")
    r.pump(0.5)
    if not r.checked(radio1) or r.checked(radio2):
        raise Failure("after Toggle on the selected \"Enter Four Sentences\": checked %s, %s" % (
            r.checked(radio1), r.checked(radio2)))

    s.step = "Press on Go with no sentences"
    r.do(radio2, "Press")
    box = r.wait_for("the message box", lambda: r.window("mnemox"))
    if box.getRole() != py.ROLE_ALERT:
        raise Failure("the message box is read as %s, not as an alert" % box.getRoleName())
    r.wait_for("the message box to be heard", lambda: r.heard or "nothing heard yet")
    ok = next((c for c in Reader.walk(box) if c.getRole() == py.ROLE_PUSH_BUTTON), None)
    if ok is None:
        raise Failure("the message box has no button")
    r.do(ok, "Press")
    r.wait_for('"Enter Four Sentences" selected again', lambda: r.checked(radio1) and not r.checked(radio2) or
               "checked: %s, %s" % (r.checked(radio1), r.checked(radio2)))

    s.step = "an insert cut by the limit"
    r.do(rows[1], "Press")
    r.wait_for("edit box 1 to show", lambda: r.showing(edits[1]))
    since = len(r.events)
    edits[1].queryEditableText().insertText(0, "x" * 120, 120)
    r.wait_for("80 characters in box 1", lambda: r.text_of(edits[1]) == "x" * 80 or "reads %r" % r.text_of(edits[1]))
    edits[1].queryEditableText().deleteText(0, 80)
    r.wait_for("box 1 emptied", lambda: r.text_of(edits[1]) == "" or "reads %r" % r.text_of(edits[1]))
    r.pump(0.3)
    told = [(e[0], e[3]) for e in r.events[since:] if e[0].startswith("object:text-changed") and e[1] == "Sentence 1"]
    if told != [("object:text-changed:insert", "x" * 80), ("object:text-changed:delete", "x" * 80)]:
        raise Failure("an insert of 120 characters cut to 80, then deleted, was told as %s" % [
            (kind, len(text)) for kind, text in told])

    s.step = "writes answered with whether they took effect"
    hidden = edits[2].queryEditableText()  # box 2 is not open yet: a sentence typed into it later
    # shows whether anything got in
    emoji = "\U0001F600\U0001F49C\U0001F600\U0001F49C"
    box = edits[1].queryEditableText()
    answered = [
        ("InsertText on the hidden box 2", hidden.insertText(0, "hidden", 6), False),
        ("SetTextContents on the hidden box 2", hidden.setTextContents("hidden"), False),
        ("InsertText of 4 emoji with length 4", box.insertText(0, emoji, 4), True),
    ]
    r.wait_for("the 4 emoji in box 1", lambda: r.text_of(edits[1]) == emoji or "reads %r" % r.text_of(edits[1]))
    answered.append(("DeleteText of the 4 emoji", box.deleteText(0, 4), True))
    r.wait_for("box 1 emptied", lambda: r.text_of(edits[1]) == "" or "reads %r" % r.text_of(edits[1]))
    answered.append(("InsertText of a leading U+FEFF", box.insertText(0, "\ufeffabc", 4), True))
    # Qt's D-Bus reading takes a leading U+FEFF for a byte-order mark and drops it; the rest is
    # written.
    r.wait_for("the text after the U+FEFF in box 1", lambda: r.text_of(edits[1]) == "abc" or
               "reads %r" % r.text_of(edits[1]))
    answered.append(("SetTextContents of 80 characters", box.setTextContents("z" * 80), True))
    r.wait_for("80 characters in box 1", lambda: r.text_of(edits[1]) == "z" * 80 or "reads %r" % r.text_of(edits[1]))
    answered.append(("InsertText into the full box", box.insertText(80, "y", 1), False))
    answered.append(("DeleteText of the 80", box.deleteText(0, 80), True))
    r.wait_for("box 1 emptied", lambda: r.text_of(edits[1]) == "" or "reads %r" % r.text_of(edits[1]))
    wrong = [(what, got) for what, got, expected in answered if bool(got) != expected]
    if wrong:
        raise Failure("writes answered wrongly: %s" % wrong)

    r.do(rows[1], "Press")  # closes the box again
    r.wait_for("edit box 1 to close", lambda: not r.showing(edits[1]))

    for n, sentence in enumerate(SENTENCES, 1):
        s.step = "entering sentence %d" % n
        r.do(rows[n], "Press")
        r.wait_for("edit box %d to show" % n, lambda: r.showing(edits[n]) and r.text_of(edits[n]) is not None)
        edits[n].queryEditableText().insertText(0, sentence, len(sentence))
        r.wait_for("sentence %d in its box" % n, lambda: r.text_of(edits[n]) == sentence or
                   "the box reads %r" % r.text_of(edits[n]))
    r.pump(0.3)  # events the program sent before its last answer
    typed_told = [e for e in r.events if e[0].startswith("object:text-changed:insert") and e[3] in SENTENCES]
    if len(typed_told) != 4:
        raise Failure("the four sentences inserted were told %d times: %s" % (len(typed_told), typed_told))

    s.step = "Press on Go"
    since_go = len(r.events)
    r.do(radio2, "Press")
    answer = r.wait_for("the answer box of the recall", lambda: r.child(main, "Answer", py.ROLE_TEXT) if r.showing(
        r.child(main, "Answer", py.ROLE_TEXT)) else "not shown")
    if r.checked(radio1) or not r.checked(radio2):
        raise Failure("in the recall: \"Enter Four Sentences\" checked %s, \"Go\" checked %s" % (
            r.checked(radio1), r.checked(radio2)))

    s.step = "looking for the sentences during the recall"
    r.pump(0.3)
    app = r.application()
    for acc in Reader.walk(app):
        for what, text in (("name", acc.name), ("description", acc.description), ("text", r.text_of(acc))):
            if text and any(sentence in text for sentence in SENTENCES):
                raise Failure("during the recall the %s %r tells its %s: %r" % (acc.getRoleName(), acc.name, what, text))
    told = [e for e in r.events[since_go:] if e[0].startswith("object:text-changed") and
            any(sentence in e[3] for sentence in SENTENCES)]
    if told:
        raise Failure("text-changed events since Go told sentences: %s" % told)

    for n in range(1, 5):
        s.step = "answer %d" % n
        prompt = "Enter the sentence for number %d" % n
        r.wait_for("the prompt on the answer box", lambda: answer.description == prompt or
                   "described as %r" % answer.description)
        if n > 1 and not any(e[0] == "object:property-change:accessible-description" and e[1] == "Answer"
                             for e in r.events[since_go:]):
            raise Failure("no reader was told that the answer box's prompt changed")
        r.wait_for("the answer box to take input", lambda: r.text_of(answer) == "" or "reads %r" % r.text_of(answer))
        answer.queryEditableText().insertText(0, WRONG, len(WRONG))
        r.wait_for("the answer typed", lambda: r.text_of(answer) == WRONG)
        r.do(r.child(main, "Enter Match", py.ROLE_PUSH_BUTTON), "Press")
        if n < 4:
            r.wait_for("the verdict on answer %d" % n, lambda: len(r.heard) >= n + 2 or "heard %s" % r.heard)

    s.step = "the score"
    score = r.wait_for('the score window "Number Right"', lambda: r.window("Number Right") if len(r.heard) >= 7
                       else "heard %s" % r.heard)
    r.do(r.child(score, "Ok", py.ROLE_PUSH_BUTTON), "Press")
    r.wait_for("sentence entry again", lambda: r.checked(radio1) and not r.checked(radio2))
    r.pump(0.3)
    expected = [["alert", "mnemox", "All sentences must be at least 5 words"], ["notification", "Shuffling Words"]] + \
        [["notification", "No"]] * 4 + [["alert", "Number Right", "0% correct"]]
    if r.heard != expected:
        raise Failure("heard as the dialogs came up: %s, expected %s" % (r.heard, expected))
    return r.heard


def start_bus(s: Session):
    """A private D-Bus session for the program and the reader (play_game.start_private_bus)."""
    bus = start_private_bus(s)
    os.environ.update({k: s.env[k] for k in ("DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS")})
    return bus


def story(s):
    os.makedirs(s.shots)
    r = Reader(s)
    s.step = "installing"
    binary = s.install()
    s.step = "starting Xvfb"
    s.start_x()
    s.step = "starting D-Bus"
    start_bus(s)
    r.connect()
    s.step = "starting the program"
    s.start_program(binary)
    return read_game(s, r)


def main():
    return run_story(__doc__, story, lambda s, heard, seconds: (
        "read a whole game over the accessibility bus in %.1f s; heard: %s" % (seconds, heard)),
        last_resort=240, screen=False)


if __name__ == "__main__":
    sys.exit(main())
