#!/usr/bin/python3
"""Calls a hostile client makes to Mnemox over the accessibility bus: none crashes or hangs the
game, and no write that does nothing answers true.

    bus_calls.py --cmake CMAKE --build BUILD_DIR --work WORK_DIR

The program is installed and started on its own Xvfb server under openbox, with a private D-Bus
session of its own and the accessibility bus that at-spi2-core starts on it; the program is told
to serve that bus (QT_LINUX_ACCESSIBILITY_ALWAYS_ON). Another process (this one, through Gio,
which sends a call of any signature) finds the program's objects on the bus and sends them:
every call with too few arguments (Text.GetText with none and with one, InsertText,
SetTextContents, DeleteText, PasteText, GetChildAtIndex, DoAction, Properties.Get); GetAll of
the text's properties, twice on each object; GetRangeExtents(0, 2147483647) and from -5, on
the answer box and on an open box; offsets far beyond the text and negative ones; the words at
the ends of a text that a blank starts and ends; writes of the
wrong types into a hidden box; writes of the right types into a hidden box, an image, a button
and the window; Properties.Set of a text through a method's name. Before them, every method the
bridge describes for the application, the main window, a shown and a hidden box, an image and a
button (their introspection, as the running Qt release gives it) is called with its own
signature and arguments of 0, empty or false, and none is refused as of another signature or
as unknown. After each call the program
must still answer the next one (its main window's role, within a generous limit), a call that
did nothing must be answered with an error or false, and a call the bridge serves within what
the object has is still answered. At the end the boxes hold what they held, the hidden one
shows its text once open again, the main window takes a sentence typed on the keyboard, and
Alt+F4 ends the program with exit status 0.

Needs /usr/bin/python3 with python3-gi (Gio, Atspi), at-spi2-core, dbus-daemon and openbox.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from play_game import (WAIT, Session, die_with_parent, end_with_alt_f4, machine_load, scaled, stacks,  # noqa: E402
                       start_private_bus)
from story import Failure, run_story  # noqa: E402

import gi  # noqa: E402
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

ACCESSIBLE = "org.a11y.atspi.Accessible"
ACTION = "org.a11y.atspi.Action"
TEXT = "org.a11y.atspi.Text"
EDITABLE = "org.a11y.atspi.EditableText"
PROPERTIES = "org.freedesktop.DBus.Properties"
LABELLED_BY = 2  # AT-SPI's relation type of a label's target
ROOT = "/org/a11y/atspi/accessible/root"
INVALID_ARGS = "org.freedesktop.DBus.Error.InvalidArgs"
INT_MAX = 2147483647
INT_MIN = -2147483648


class Error:
    """A call's error answer."""

    def __init__(self, name, message):
        self.name, self.message = name, message

    def __repr__(self):
        return "error %s (%s)" % (self.name, self.message)


class Bus:
    """The accessibility bus as another process on it sees the program."""

    def __init__(self, s: Session, address):
        self.s = s
        self.connection = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        self.name = None

    def raw(self, name, path, interface, member, signature="", values=(), timeout=None):
        """The answer to one call: its values as a tuple, or an Error. Each call has as long as
        any one thing the program should do, stretched on a busy machine."""
        timeout = timeout or scaled(20.0)
        parameters = GLib.Variant("(%s)" % signature, tuple(values)) if signature else None
        try:
            reply = self.connection.call_sync(name, path, interface, member, parameters, None,
                                              Gio.DBusCallFlags.NO_AUTO_START, int(timeout * 1000), None)
            return reply.unpack()
        except GLib.Error as e:
            if e.matches(Gio.io_error_quark(), Gio.IOErrorEnum.TIMED_OUT):
                return Error("timeout", "no answer within %.0f s (%s)" % (timeout, machine_load()))
            name = Gio.DBusError.get_remote_error(e) or e.domain
            Gio.DBusError.strip_remote_error(e)
            return Error(name, e.message)

    def call(self, path, interface, member, signature="", values=(), timeout=None):
        return self.raw(self.name, path, interface, member, signature, values, timeout)

    def find_program(self):
        """The program's unique name on the bus, once it is there."""
        names = self.raw("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames")
        if isinstance(names, Error):
            return "the bus does not list its names: %s" % names
        for name in names[0]:
            if name.startswith(":"):
                pid = self.raw("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "GetConnectionUnixProcessID", "s", (name,))
                if not isinstance(pid, Error) and pid[0] == self.s.program.pid:
                    self.name = name
                    return True
        return "the program is not on the accessibility bus yet"

    # -- the program's objects, read with well-formed calls --

    def get(self, path, interface, prop):
        answer = self.call(path, PROPERTIES, "Get", "ss", (interface, prop))
        if isinstance(answer, Error):
            raise Failure("reading %s.%s of %s: %s" % (interface, prop, path, answer))
        return answer[0]

    def label(self, path):
        """The name of what labels the object (its labelled-by relation), or ""."""
        answer = self.call(path, ACCESSIBLE, "GetRelationSet")
        if isinstance(answer, Error):
            raise Failure("the relations of %s: %s" % (path, answer))
        for kind, targets in answer[0]:
            if kind == LABELLED_BY and targets:
                return self.raw(targets[0][0], targets[0][1], PROPERTIES, "Get", "ss", (ACCESSIBLE, "Name"))[0]
        return ""

    def children(self, path):
        answer = self.call(path, ACCESSIBLE, "GetChildren")
        if isinstance(answer, Error):
            raise Failure("the children of %s: %s" % (path, answer))
        return [child for _, child in answer[0]]

    def states(self, path):
        answer = self.call(path, ACCESSIBLE, "GetState")
        if isinstance(answer, Error):
            raise Failure("the state of %s: %s" % (path, answer))
        words = answer[0]
        return {n for n in range(32 * len(words)) if words[n // 32] >> (n % 32) & 1}

    def showing(self, path):
        return int(Atspi.StateType.SHOWING) in self.states(path)

    def text(self, path):
        answer = self.call(path, TEXT, "GetText", "ii", (0, -1))
        if isinstance(answer, Error):
            raise Failure("the text of %s: %s" % (path, answer))
        return answer[0]

    def press(self, path):
        answer = self.call(path, ACTION, "DoAction", "i", (0,))
        if answer != (True,):
            raise Failure("Press on %s answered %s" % (path, answer))

    def main_window(self):
        """The main window's path; none while the program is not all there yet."""
        try:
            for path in self.children(ROOT):
                if self.get(path, ACCESSIBLE, "Name") == "Mnemox":
                    return path
        except Failure:
            pass
        return None


def accessibility_bus(s: Session):
    session = Gio.DBusConnection.new_for_address_sync(
        s.env["DBUS_SESSION_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None,
                              Gio.DBusCallFlags.NONE, int(WAIT * 1000), None)
    return reply.unpack()[0]


def start_openbox(s: Session):
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=s.env, stdout=open(s.log("openbox.log"), "wb"),
                          stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
    s.wait_for("openbox to manage the screen", lambda: "window id" in s.run(
        "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False))
    return wm


class Check:
    """One hostile call and what its answer must be."""

    def __init__(self, what, path, interface, member, signature, values, expected):
        self.what, self.path, self.interface, self.member = what, path, interface, member
        self.signature, self.values, self.expected = signature, values, expected


def invalid(what, path, interface, member, signature="", values=()):
    return Check(what, path, interface, member, signature, values, ("error", INVALID_ARGS))


def any_error(what, path, interface, member, signature="", values=()):
    return Check(what, path, interface, member, signature, values, ("error", None))


def answers(what, path, interface, member, signature, values, value):
    return Check(what, path, interface, member, signature, values, ("reply", value))


def judge(bus: Bus, s: Session, window, check: Check):
    answer = bus.call(check.path, check.interface, check.member, check.signature, check.values)
    kind, value = check.expected
    if kind == "any":
        if isinstance(answer, Error) and answer.name == "timeout":
            raise Failure("%s was answered %s" % (check.what, answer))
    elif kind == "error":
        if not isinstance(answer, Error) or answer.name == "timeout" or (value and answer.name != value):
            raise Failure("%s was answered %s, expected %s" % (check.what, answer, "an error" + (" " + value if value else "")))
    elif isinstance(answer, Error) or not value(answer):
        raise Failure("%s was answered %s" % (check.what, answer))
    # The program still answers: its main window's role, read by the bridge.
    role = bus.call(window, ACCESSIBLE, "GetRole")
    if s.program.poll() is not None:
        raise Failure("the program ended (exit code %d) after %s" % (s.program.returncode, check.what))
    if isinstance(role, Error) or role != (int(Atspi.Role.FRAME),):
        raise Failure("after %s the program answers its main window's role with %s%s" % (
            check.what, role, stacks(s.program) if isinstance(role, Error) and role.name == "timeout" else ""))
    return answer


# Calls that act (press, move the focus, write) are left out of the calls made after the
# bridge's own description: the hostile calls try those.
ACTING = {(ACTION, "DoAction"), ("org.a11y.atspi.Component", "GrabFocus")}


def served_calls(bus: Bus, s: Session, window, objects):
    """Every method the bridge describes for an object (its introspection), called with its own
    signature and arguments of 0, empty or false, is answered by the bridge: none is refused as
    of another signature or as unknown, whichever Qt release describes it. Gives how many."""
    import xml.etree.ElementTree as ElementTree
    made = 0
    for name, path in objects:
        answer = bus.call(path, "org.freedesktop.DBus.Introspectable", "Introspect")
        if isinstance(answer, Error):
            raise Failure("the introspection of %s: %s" % (name, answer))
        has_children = bool(bus.children(path))
        for interface in ElementTree.fromstring(answer[0]).iter("interface"):
            iname = interface.get("name")
            if iname.startswith("org.freedesktop.DBus.") or iname == EDITABLE:
                continue
            for method in interface.iter("method"):
                member = method.get("name")
                if (iname, member) in ACTING or (member == "GetChildAtIndex" and not has_children):
                    continue
                signature = "".join(a.get("type") for a in method.iter("arg") if a.get("direction", "in") == "in")
                values = [{"i": 0, "u": 0, "s": "", "b": False}.get(t) for t in signature]
                if None in values:
                    raise Failure("%s.%s of %s takes (%s), which this test cannot make" % (iname, member, name, signature))
                s.step = "%s.%s(%s) on %s, as described" % (iname, member, signature, name)
                check = Check(s.step, path, iname, member, signature, values, ("any", None))
                answer = judge(bus, s, window, check)
                # This program's own refusals say what was wrong; the bridge's own errors are its.
                if isinstance(answer, Error) and (answer.name == INVALID_ARGS or answer.message.startswith("no method ")):
                    raise Failure("%s, as the bridge describes it, was refused: %s" % (s.step, answer))
                made += 1
    return made


def hostile_calls(bus: Bus, s: Session):
    s.step = "finding the program's objects"
    s.wait_for("the program on the accessibility bus", bus.find_program)
    window = s.wait_for('the main window "Mnemox" on the accessibility bus',
                        lambda: [bus.main_window()] if bus.main_window() else "not there yet")[0]
    objects = {}
    for path in bus.children(window):
        name = bus.get(path, ACCESSIBLE, "Name")
        objects.setdefault((name, bus.label(path)), path)
    needed = [("Sentence 1", ""), ("Sentence 2", ""), ("Answer", ""), ("Row 2", ""), ("Click Me", "Row 1"),
              ("Click Me", "Row 2")]
    missing = [n for n in needed if n not in objects]
    if missing:
        raise Failure("the main window has no %s; it has %s" % (missing, sorted(objects)))
    box, hidden, answer = objects["Sentence 1", ""], objects["Sentence 2", ""], objects["Answer", ""]
    image, row1, row2 = objects["Row 2", ""], objects["Click Me", "Row 1"], objects["Click Me", "Row 2"]

    s.step = "a sentence kept in row 2's box, which is then hidden"
    bus.press(row2)
    s.wait_for("row 2's box to show", lambda: bus.showing(hidden))
    if bus.call(hidden, EDITABLE, "InsertText", "isi", (0, "kept", 4)) != (True,):
        raise Failure("a write into the open box of row 2 was not taken")
    s.wait_for("row 2's box to hold its text", lambda: bus.text(hidden) == "kept" or "reads %r" % bus.text(hidden))
    bus.press(row2)
    s.wait_for("row 2's box to close", lambda: not bus.showing(hidden))
    s.step = "row 1's box open with a text"
    bus.press(row1)
    s.wait_for("row 1's box to show", lambda: bus.showing(box))
    if bus.call(box, EDITABLE, "InsertText", "isi", (0, "abcde", 5)) != (True,):
        raise Failure("a write into the open box of row 1 was not taken")
    s.wait_for("row 1's box to hold its text", lambda: bus.text(box) == "abcde" or "reads %r" % bus.text(box))

    false = lambda a: a == (False,)  # noqa: E731
    true = lambda a: a == (True,)  # noqa: E731
    extents = lambda a: len(a) == 4 and all(isinstance(v, int) for v in a)  # noqa: E731
    checks = [
        # Too few arguments.
        invalid("GetText without arguments on row 1's box", box, TEXT, "GetText"),
        invalid("GetText with one argument", box, TEXT, "GetText", "i", (0,)),
        invalid("InsertText without arguments", box, EDITABLE, "InsertText"),
        invalid("SetTextContents without arguments", box, EDITABLE, "SetTextContents"),
        invalid("DeleteText without arguments", box, EDITABLE, "DeleteText"),
        invalid("PasteText without arguments", box, EDITABLE, "PasteText"),
        invalid("GetChildAtIndex without arguments", window, ACCESSIBLE, "GetChildAtIndex"),
        invalid("DoAction without arguments", row1, ACTION, "DoAction"),
        invalid("Properties.Get without arguments", box, PROPERTIES, "Get"),
        invalid("Properties.Get with one argument", box, PROPERTIES, "Get", "s", (TEXT,)),
        # The text's properties all at once, twice on each object.
        *[any_error("GetAll of the text's properties (%s, %s)" % (name, n), path, PROPERTIES, "GetAll", "s", (TEXT,))
          for name, path in (("row 1's box", box), ("the answer box", answer), ("the window", window),
                             ("a button", row1)) for n in ("once", "twice")],
        # Ranges and offsets far beyond the text, and before it.
        invalid("GetRangeExtents(0, 2147483647) on the answer box", answer, TEXT, "GetRangeExtents", "iiu", (0, INT_MAX, 0)),
        invalid("GetRangeExtents(-5, 2147483647) on the answer box", answer, TEXT, "GetRangeExtents", "iiu", (-5, INT_MAX, 0)),
        invalid("GetRangeExtents(0, 2147483647) on row 1's box", box, TEXT, "GetRangeExtents", "iiu", (0, INT_MAX, 0)),
        invalid("GetRangeExtents(-5, 2147483647) on row 1's box", box, TEXT, "GetRangeExtents", "iiu", (-5, INT_MAX, 0)),
        invalid("GetText(0, 2147483647)", box, TEXT, "GetText", "ii", (0, INT_MAX)),
        invalid("GetText(-5, -1)", box, TEXT, "GetText", "ii", (-5, -1)),
        invalid("GetTextAtOffset(2147483647)", box, TEXT, "GetTextAtOffset", "iu", (INT_MAX, 0)),
        invalid("GetCharacterExtents(-2147483648)", box, TEXT, "GetCharacterExtents", "iu", (INT_MIN, 0)),
        invalid("SetSelection(0, -5, 2147483647)", box, TEXT, "SetSelection", "iii", (0, -5, INT_MAX)),
        invalid("GetChildAtIndex(2147483647)", window, ACCESSIBLE, "GetChildAtIndex", "i", (INT_MAX,)),
        invalid("GetChildAtIndex(-1)", window, ACCESSIBLE, "GetChildAtIndex", "i", (-1,)),
        # Within the text, the bridge still answers.
        answers("GetRangeExtents of the whole text", box, TEXT, "GetRangeExtents", "iiu", (0, -1, 0), extents),
        answers("GetText(1, 3)", box, TEXT, "GetText", "ii", (1, 3), lambda a: a == ("bc",)),
        # Writes of the wrong types into the hidden box.
        invalid("InsertText(s, i, s) into the hidden box", hidden, EDITABLE, "InsertText", "sis", ("0", 1, "x")),
        invalid("InsertText(u, s, u) into the hidden box", hidden, EDITABLE, "InsertText", "usu", (0, "x", 1)),
        invalid("SetTextContents(i) into the hidden box", hidden, EDITABLE, "SetTextContents", "i", (5,)),
        invalid("DeleteText(s, s) in the hidden box", hidden, EDITABLE, "DeleteText", "ss", ("0", "4")),
        invalid("CutText(u, u) in the hidden box", hidden, EDITABLE, "CutText", "uu", (0, 4)),
        invalid("PasteText(s) into the hidden box", hidden, EDITABLE, "PasteText", "s", ("0",)),
        # Writes of the right types where nothing takes them.
        answers("InsertText into the hidden box", hidden, EDITABLE, "InsertText", "isi", (0, "x", 1), false),
        answers("SetTextContents of the hidden box", hidden, EDITABLE, "SetTextContents", "s", ("x",), false),
        answers("DeleteText in the hidden box", hidden, EDITABLE, "DeleteText", "ii", (0, 4), false),
        answers("CutText in the hidden box", hidden, EDITABLE, "CutText", "ii", (0, 4), false),
        answers("PasteText into the hidden box", hidden, EDITABLE, "PasteText", "i", (0,), false),
        answers("SetCaretOffset in the hidden box", hidden, TEXT, "SetCaretOffset", "i", (0,), false),
        answers("SetSelection in the hidden box", hidden, TEXT, "SetSelection", "iii", (0, 0, 0), false),
        answers("InsertText into an image", image, EDITABLE, "InsertText", "isi", (0, "x", 1), false),
        answers("SetTextContents of an image", image, EDITABLE, "SetTextContents", "s", ("x",), false),
        answers("InsertText into a button", row1, EDITABLE, "InsertText", "isi", (0, "x", 1), false),
        answers("SetTextContents of the window", window, EDITABLE, "SetTextContents", "s", ("x",), false),
        # The text written through a property's name.
        any_error("Properties.Set of the box's text", box, PROPERTIES, "Set", "ssv",
                  (EDITABLE, "TextContents", GLib.Variant("s", "hijacked"))),
        any_error("Properties.Set of the caret", box, PROPERTIES, "Set", "ssv", (TEXT, "CaretOffset", GLib.Variant("i", 0))),
        # Writes far beyond the text go to its end, as the player's would: they take effect.
        answers("InsertText at 2147483647 into row 1's box", box, EDITABLE, "InsertText", "isi", (INT_MAX, "f", 1), true),
    ]
    served = served_calls(bus, s, window, [("the application", ROOT), ("the main window", window),
                                           ("row 1's box", box), ("the hidden box", hidden), ("an image", image),
                                           ("a button", row1)])
    s.step = "hostile calls"
    for check in checks:
        s.step = check.what
        judge(bus, s, window, check)
    s.wait_for("row 1's box to hold the insert at its end", lambda: bus.text(box) == "abcdef" or "reads %r" % bus.text(box))
    judge(bus, s, window, answers("DeleteText(-5, 2147483647) in row 1's box", box, EDITABLE, "DeleteText", "ii",
                                  (-5, INT_MAX), true))
    s.wait_for("row 1's box emptied", lambda: bus.text(box) == "" or "reads %r" % bus.text(box))

    # Words looked for at a text's ends, where a blank starts or ends it: Qt's own search there
    # would go on for ever.
    judge(bus, s, window, answers("SetTextContents of a text between blanks", box, EDITABLE, "SetTextContents", "s",
                                  (" hello ",), true))
    s.wait_for("row 1's box to hold the text", lambda: bus.text(box) == " hello " or "reads %r" % bus.text(box))
    word = 1  # ATSPI_TEXT_BOUNDARY_WORD_START
    for member, offset, expected in (("GetTextAtOffset", 0, (" ", 0, 1)), ("GetTextAfterOffset", 6, ("", 7, 7)),
                                     ("GetTextAtOffset", 1, ("hello", 1, 6)), ("GetTextBeforeOffset", 1, (" ", 0, 1))):
        judge(bus, s, window, answers("%s(%d) by words in %r" % (member, offset, " hello "), box, TEXT, member, "iu",
                                      (offset, word), lambda a, expected=expected: a == expected))

    s.step = "the hidden box after the calls"
    bus.press(row2)
    s.wait_for("row 2's box to show again", lambda: bus.showing(hidden))
    if bus.text(hidden) != "kept":
        raise Failure("row 2's box holds %r after the calls into it while hidden, not 'kept'" % bus.text(hidden))
    bus.press(row2)
    s.wait_for("row 2's box to close again", lambda: not bus.showing(hidden))
    return len(checks) + 6, served


def play_on(bus: Bus, s: Session):
    """The game plays on: row 1's box takes a sentence typed on the keyboard, and Alt+F4 ends
    the program with exit status 0."""
    s.step = "typing a sentence into row 1's box"
    box = row1 = None
    window = bus.main_window()
    for path in bus.children(window):
        name = bus.get(path, ACCESSIBLE, "Name")
        if name == "Sentence 1":
            box = path
        elif bus.label(path) == "Row 1":  # its caption is the row's hint now
            row1 = path
    if not box or not row1:
        raise Failure("the main window has no row 1's box or button any more")
    if not bus.showing(box):  # opening row 2's box closed it
        bus.press(row1)
        s.wait_for("row 1's box to show", lambda: bus.showing(box))
    if bus.call(box, EDITABLE, "SetTextContents", "s", ("",)) != (True,):
        raise Failure("row 1's box would not be emptied")
    s.wait_for("row 1's box empty", lambda: bus.text(box) == "" or "reads %r" % bus.text(box))
    s.wait_for("the main window to be active", lambda: s.run("xdotool", "getactivewindow", "getwindowname",
                                                              check=False).strip() == "Mnemox")
    # The keyboard's focus goes to the box as a reader moves it there, where the player could.
    if bus.call(box, "org.a11y.atspi.Component", "GrabFocus") != (True,):
        raise Failure("row 1's box would not take the focus; its actions: %s, its states: %s" % (
            bus.call(box, ACTION, "GetActions"), sorted(Atspi.StateType(n).value_nick for n in bus.states(box))))
    s.wait_for("row 1's box to have the focus", lambda: int(Atspi.StateType.FOCUSED) in bus.states(box))
    sentence = "The cat sat on the mat"
    s.type(sentence)
    s.wait_for("the typed sentence in row 1's box", lambda: bus.text(box) == sentence or "reads %r" % bus.text(box))
    end_with_alt_f4(s)


def story(s):
    os.makedirs(s.shots)
    s.step = "installing"
    binary = s.install()
    s.step = "starting Xvfb"
    s.start_x()
    s.step = "starting openbox"
    start_openbox(s)
    s.step = "starting D-Bus"
    start_private_bus(s)
    bus = Bus(s, accessibility_bus(s))
    s.step = "starting the program"
    s.start_program(binary)
    count, served = hostile_calls(bus, s)
    play_on(bus, s)
    return count, served


def main():
    return run_story(__doc__, story, lambda s, result, seconds: (
        "%d methods answered as the bridge describes them, %d hostile calls answered, the game played on and "
        "ended with status 0, in %.1f s" % (result[1], result[0], seconds)),
        last_resort=240, screen=False, errors=(GLib.Error, TypeError, ValueError))


if __name__ == "__main__":
    sys.exit(main())
