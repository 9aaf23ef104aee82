#!/usr/bin/env python3
"""Plays one game of Mnemox as a person would, in a real X session.

The program is installed with `cmake --install` into a scratch prefix and started from there on
its own Xvfb server, with no window manager. The game is played through real X input (xdotool:
mouse clicks, typed text, keys) and checked on screenshots of the whole screen (ImageMagick's
`import`) and on the X windows that are mapped: places, sizes, titles and designed colours.

    play_game.py --cmake CMAKE --build BUILD_DIR --work WORK_DIR [--screen 640x480]

The story: the main window at its place; four sentences typed, one of them with accented letters;
"Go" with a too-short sentence brings up the message box, Return closes it; a valid "Go" shows the
blue "Shuffling Words" bar; four answers, each followed by a green or red verdict bar; the score
window "Number Right", whose Ok returns to sentence entry; "Help" and Alt+X; Alt+F4 ends the
program, which must exit with code 0.

Nothing here depends on the shuffle: the answers are the sentences in the order they were typed,
and each verdict only has to be green or red.

Everything runs under WORK_DIR, which is emptied first: the installed tree, the program's output
(mnemox.log), screenshots of the main steps (shots/) and, when a check fails, the screenshot that
was looked at last (shots/failure.png). The X server and the program are ended whatever happens.
"""

import os
import re
import secrets
import struct
import subprocess
import sys
import time
import zlib

sys.dont_write_bytecode = True  # nothing written next to the sources
from run_processes import die_with_parent  # noqa: E402,F401  (the scripts here take it from this module)
from story import Failure, run_story  # noqa: E402
# The run of a script, which desktops.py still reaches through this module.
from story import finish_run, new_session, stopping  # noqa: E402,F401

# Colours as the screen shows them, (red, green, blue).
GRAY = (0x80, 0x80, 0x80)
WHITE = (0xFF, 0xFF, 0xFF)
BLUE = (0x00, 0x00, 0xFF)
LIME = (0x00, 0xFF, 0x00)
GREEN = (0x00, 0x80, 0x00)
RED = (0xFF, 0x00, 0x00)
PURPLE = (0x80, 0x00, 0x80)
YELLOW = (0xFF, 0xFF, 0x00)

# The window frame the program draws around a client area: 4 pixels each side, a 20-pixel caption.
FRAME, CAPTION = 4, 20

# Places in the main window's client area, as designed for a 640 x 480 screen (x, y, w, h).
BUTTON = {1: (102, 43, 147, 33), 2: (174, 123, 139, 33), 3: (302, 203, 139, 33), 4: (462, 291, 147, 33)}
EDIT = {1: (102, 7, 523, 24), 2: (102, 95, 515, 24), 3: (110, 175, 515, 24), 4: (102, 263, 515, 24)}
ENTER_FOUR_SENTENCES = (208, 334, 201, 17)
GO = (208, 350, 201, 19)
HELP_BUTTON = (508, 46, 89, 33)
ANSWER_EDIT = (36, 410, 573, 24)
RECALL_PANEL = (11, 333, 622, 124)
RECALL_PANEL_BELOW_RADIOS = (11, 370, 622, 87)  # the radio buttons stand over its top edge
BANNER = (120, 292, 321, 20)
ROW2_MARK = (39, 142, 49, 17)
ROW4_MARK = (36, 310, 53, 16)
NOTICE = (344, 128, 273, 33)

# The dialogs' client areas on the screen (their designed Left/Top plus the frame).
FLASH = (103 + FRAME, 199 + FRAME + CAPTION, 427, 77)
FLASH_BAR = (13, 14, 396, 51)  # inside the flash dialog
HELP = (58 + FRAME, 86 + FRAME + CAPTION, 504, 310)
HELP_HEADING = (22, 16, 104, 29)  # inside the help dialog, at its designed size
SCORE_SIZE = (427, 92)
SCORE_OK = (161, 48, 89, 33)  # inside the score dialog
SCORE_TEXT = (21, 8, 348, 29)

SENTENCES = [
    "Le café est très chaud ici",
    # Row 1 without its accented letters: had they been lost on the way in, the two rows would
    # be the same sentence and "Go" would refuse them.
    "Le caf est trs chaud ici",
    "The quick brown fox jumps over the lazy dog",
    "Too short here",
]
ROW4_FIXED = "Five words make this sentence valid"

FLASH_TIME = 1.2  # seconds a flash stays up by design


def patience():
    """How many times longer than on an idle machine a wait may last now: more on a machine
    with few processors for this process (taskset) or a load higher than it has processors."""
    cpus = len(os.sched_getaffinity(0))
    return max(1.0, os.getloadavg()[0] / cpus, 4.0 / cpus)


def machine_load():
    """The machine's load, for a message about a wait that timed out."""
    return "load average %.1f %.1f %.1f, %d of %d processors for this test" % (
        os.getloadavg() + (len(os.sched_getaffinity(0)), os.cpu_count()))


PATIENCE = patience()  # as the script starts
# The longest wait for any one thing the program should do; generous for the ASan build, and
# longer on a busy machine (wait_for stretches it further when the machine gets busier).
WAIT = 20.0 * PATIENCE


def scaled(seconds):
    """A wait of so many seconds on an idle machine, as long as this machine needs now."""
    return seconds * max(PATIENCE, patience())


# --- screenshots ---------------------------------------------------------------------------------


class Shot:
    """One screenshot of the root window, as RGB bytes."""

    def __init__(self, ppm: bytes):
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm)
        if not m or m.group(3) != b"255":
            raise Failure("import gave no 8-bit PPM screenshot")
        self.width, self.height = int(m.group(1)), int(m.group(2))
        self.rgb = ppm[m.end():m.end() + self.width * self.height * 3]
        if len(self.rgb) != self.width * self.height * 3:
            raise Failure("import gave a truncated screenshot")

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def share(self, rect, colour):
        """The share of the pixels of rect (x, y, w, h; the on-screen part) that are colour."""
        x0, y0, w, h = rect
        total = hits = 0
        for y in range(max(0, y0), min(self.height, y0 + h)):
            for x in range(max(0, x0), min(self.width, x0 + w)):
                total += 1
                hits += self.pixel(x, y) == colour
        return hits / total if total else 0.0

    def save_png(self, path):
        rows = b"".join(b"\0" + self.rgb[y * self.width * 3:(y + 1) * self.width * 3] for y in range(self.height))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 6)) +
                    chunk(b"IEND", b""))


def colour_name(c):
    return "#%02X%02X%02X" % c if c else "off-screen"


# --- the session ---------------------------------------------------------------------------------


def install(cmake, build, work):
    """Installs the build with `cmake --install` under work/prefix; gives the installed program."""
    prefix = os.path.join(work, "prefix")
    r = subprocess.run([cmake, "--install", build, "--prefix", prefix],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    with open(os.path.join(work, "install.log"), "wb") as f:
        f.write(r.stdout)
    if r.returncode != 0:
        raise Failure("cmake --install failed:\n" + r.stdout.decode(errors="replace"))
    binary = os.path.join(prefix, "games", "mnemox")
    if not os.access(binary, os.X_OK):
        raise Failure("cmake --install put no program at %s" % binary)
    return binary


def end_processes(*procs):
    """Ends each process still running, in the order given: asked first, killed after 5 s."""
    for proc in procs:
        if proc and proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()

def stacks(proc):
    """What each thread of a process that should have ended is doing, for the failure's message."""
    if proc is None or proc.poll() is not None:
        return ""
    try:
        r = subprocess.run(["gdb", "-p", str(proc.pid), "-batch", "-nx", "-ex", "set pagination off",
                            "-ex", "thread apply all bt 30"],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    except (OSError, subprocess.TimeoutExpired) as e:
        return "\n(no stacks: %s)" % e
    lines = [l for l in r.stdout.decode(errors="replace").splitlines()
             if l.startswith(("Thread ", "#"))]
    return "\n--- the program's threads ---\n" + "\n".join(lines)


def wait(what, condition, timeout=WAIT, interval=0.05, context=None):
    """Polls condition() until it gives a true value, which is returned. It may give a string
    instead: the reason it is not met yet, shown on failure. Fails once timeout seconds have
    passed, stretched by as much as the machine has got busier since the script started; the
    failure says the machine's load, and context() when given."""
    started = time.monotonic()
    reason = None
    while True:
        result = condition()
        if result and not isinstance(result, str):
            return result
        reason = result or reason
        waited = time.monotonic() - started
        if waited > timeout * max(1.0, patience() / PATIENCE):
            raise Failure("timed out after %.0f s waiting for %s%s (%s)%s" % (
                waited, what, " (%s)" % reason if reason else "", machine_load(),
                "; " + context() if context else ""))
        time.sleep(interval)


class WorkFolder:
    """A test's work folder, which holds its processes' logs."""

    def log(self, name):
        return os.path.join(self.work, name)

    def read(self, name):
        """A log's text so far; none when it has not been written."""
        try:
            with open(self.log(name), errors="replace") as f:
                return f.read()
        except OSError:
            return ""


class Session(WorkFolder):
    def __init__(self, args):
        self.args = args
        self.work = os.path.abspath(args.work)
        self.shots = os.path.join(self.work, "shots")
        self.width, self.height = args.screen
        # On a screen other than 640 wide the layout is moved by half the extra size.
        if self.width == 640:
            self.dx = self.dy = 0
            self.main_outer = (648, 488)
        else:
            self.dx = int((self.width - 640) / 2.0)
            self.dy = int((self.height - 480) / 2.0)
            self.main_outer = (int(self.width / 640.0 * 648), int(self.height / 480.0 * 488))
        self.main_client = None  # the main window's client area on the screen, once found
        self.xvfb = None
        self.program = None
        self.env = None
        self.last_shot = None
        self.step = "start-up"

    # -- processes --

    def run(self, *cmd, check=True, timeout=30):
        r = subprocess.run(cmd, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        if check and r.returncode != 0:
            raise Failure("%s failed (exit code %d): %s" % (" ".join(cmd), r.returncode,
                                                              r.stderr.decode(errors="replace").strip()))
        return r.stdout.decode(errors="replace")

    def install(self):
        return install(self.args.cmake, self.args.build, self.work)

    def start_x(self):
        auth = os.path.join(self.work, "Xauthority")
        cookie = secrets.token_hex(16)
        # The server reads its cookies once at start, so the cookie goes in under a stand-in
        # display name first and again under the real one once the server has told it.
        open(auth, "wb").close()
        self.run("xauth", "-f", auth, "add", ":0", "MIT-MAGIC-COOKIE-1", cookie)
        rfd, wfd = os.pipe()
        log = open(os.path.join(self.work, "xvfb.log"), "wb")
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(wfd), "-screen", "0", "%dx%dx24" % (self.width, self.height),
             "-nolisten", "tcp", "-noreset", "-auth", auth],
            pass_fds=(wfd,), stdout=log, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        os.close(wfd)
        number = b""
        deadline = time.monotonic() + WAIT
        os.set_blocking(rfd, False)
        while not number.endswith(b"\n"):
            if self.xvfb.poll() is not None:
                raise Failure("Xvfb ended at start (exit code %d); see %s" % (self.xvfb.returncode, log.name))
            if time.monotonic() > deadline:
                raise Failure("Xvfb did not start within %.0f s (%s)" % (WAIT, machine_load()))
            try:
                number += os.read(rfd, 16)
            except BlockingIOError:
                time.sleep(0.05)
        os.close(rfd)
        display = ":" + number.decode().strip()
        env = self.program_env()
        env.update(DISPLAY=display, XAUTHORITY=auth, QT_QPA_PLATFORM="xcb")
        self.env = env
        self.run("xauth", "-f", auth, "add", display, "MIT-MAGIC-COOKIE-1", cookie)
        # A French keyboard, as a French player has: é and è are keys of their own there. On a
        # keyboard without them xdotool would have to remap a spare key for each, and the program
        # can read the key after the mapping is already undone, losing the letter.
        self.run("setxkbmap", "-layout", "fr")
        self.root = int(re.search(r"Window id: (0x[0-9a-f]+)", self.run("xwininfo", "-root")).group(1), 16)

    def program_env(self):
        """The environment the program starts in, before its display is named: this one less the
        desktop session's variables, with a runtime folder of its own."""
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "WAYLAND_", "XDG_SESSION", "DBUS_SESSION"))}
        runtime = os.path.join(self.work, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env["XDG_RUNTIME_DIR"] = runtime
        if "ASAN_OPTIONS" in env:
            # The sanitizer build: its reports on false alarms inside system libraries are suppressed,
            # and its leaks have whole stacks, which reach Qt's frames for tests/lsan.supp.
            supp = os.path.join(os.path.dirname(os.path.abspath(__file__)), "asan.supp")
            env["ASAN_OPTIONS"] += ":suppressions='%s':fast_unwind_on_malloc=0" % supp
        return env

    def set_up(self):
        """The folder of the screenshots, the program installed and the X server started; gives
        the installed program."""
        os.makedirs(self.shots)
        self.step = "installing"
        binary = self.install()
        self.step = "starting Xvfb"
        self.start_x()
        return binary

    def start_program(self, binary):
        self.program_log = open(self.log("mnemox.log"), "wb")
        self.program = subprocess.Popen([binary], cwd=self.work, env=self.env, stdout=self.program_log,
                                        stderr=subprocess.STDOUT, preexec_fn=die_with_parent)

    def stop(self):
        end_processes(self.program, self.xvfb)

    def report_failure(self):
        """What the session shows of a failure: the screenshot looked at last."""
        if self.last_shot:
            path = os.path.join(self.shots, "failure.png")
            self.last_shot.save_png(path)
            print("last screenshot: %s" % path)

    def program_output(self):
        return self.read("mnemox.log")

    # -- looking --

    def shoot(self):
        if self.program and self.program.poll() is not None:
            raise Failure("the program ended unexpectedly (exit code %d)" % self.program.returncode)
        ppm = subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30).stdout
        self.last_shot = Shot(ppm)
        return self.last_shot

    def keep(self, name):
        if self.last_shot:
            self.last_shot.save_png(os.path.join(self.shots, name + ".png"))

    def windows(self):
        """The mapped top-level windows: {id: (name, (x, y, w, h))}."""
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name", ""], env=self.env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30)
        visible = {int(w) for w in r.stdout.split()} - {self.root}
        found = {}
        for line in self.run("xwininfo", "-root", "-children").splitlines():
            m = re.match(r'\s*(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)):.*?\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s', line)
            if m and int(m.group(1), 16) in visible:
                name = m.group(2) or ""
                w, h, x, y = (int(m.group(i)) for i in range(3, 7))
                found[int(m.group(1), 16)] = (name, (x, y, w, h))
        return found

    def window_named(self, name):
        hits = [(wid, geo) for wid, (n, geo) in self.windows().items() if n == name]
        return hits[0] if hits else None

    def describe_windows(self):
        return "; ".join('"%s" at %d,%d size %dx%d' % ((n,) + g) for n, g in self.windows().values()) or "none"

    def wait_for(self, what, condition, timeout=WAIT, interval=0.05):
        """Polls condition() until it gives a true value, which is returned; fails after timeout
        (see wait()). condition may give a string instead: the reason it is not met yet."""
        return wait(what, condition, timeout, interval, lambda: "windows: " + self.describe_windows())

    def screen_shows(self, what, checks, timeout=WAIT):
        """Waits until every check (shot -> None when it holds, else the reason) holds on one screenshot."""
        def condition():
            shot = self.shoot()
            reasons = [r for r in (check(shot) for check in checks) if r]
            return "; ".join(reasons) if reasons else shot
        return self.wait_for(what, condition, timeout)

    # -- places --

    def main_rect(self, rect):
        """A main-window client rectangle, as designed, on the screen: from the client area's
        origin once the window has been found (else its designed place), and cut at the client
        area's edges, where the window is cut to keep its frame on the screen."""
        x, y, w, h = rect
        cx, cy, cw, ch = self.main_client or (0, CAPTION, self.width, self.height)
        left, top = x + self.dx + cx, y + self.dy + cy
        right, bottom = min(left + w, cx + cw), min(top + h, cy + ch)
        return (left, top, max(0, right - left), max(0, bottom - top))

    def centre(self, rect):
        x, y, w, h = rect
        return (x + w // 2, y + h // 2)

    # -- input --

    def click(self, screen_rect):
        x, y = self.centre(screen_rect)
        self.run("xdotool", "mousemove", str(x), str(y), "click", "1")

    def click_main(self, rect):
        self.click(self.main_rect(rect))

    def type(self, text):
        self.run("xdotool", "type", "--delay", "40", text)

    def key(self, *keys):
        self.run("xdotool", "key", *keys)


# --- checks on a screenshot ----------------------------------------------------------------------


def mostly(rect, colour, share, label):
    def check(shot):
        got = shot.share(rect, colour)
        if got < share:
            return "%s: %.0f%% %s, expected at least %.0f%%" % (label, 100 * got, colour_name(colour), 100 * share)
        return None
    return check


def all_of(rect, colour, label):
    def check(shot):
        got = shot.share(rect, colour)
        if got < 1.0:
            x, y, w, h = rect
            odd = next(shot.pixel(px, py) for py in range(y, y + h) for px in range(x, x + w)
                       if shot.pixel(px, py) != colour)
            return "%s is not all %s (%.0f%%, e.g. %s)" % (label, colour_name(colour), 100 * got, colour_name(odd))
        return None
    return check


def some_of(rect, colour, label):
    def check(shot):
        return None if shot.share(rect, colour) > 0 else "%s shows no %s" % (label, colour_name(colour))
    return check


def inset(rect, d):
    x, y, w, h = rect
    return (x + d, y + d, w - 2 * d, h - 2 * d)


def right_end(rect, width):
    x, y, w, h = rect
    return (x + w - width, y, width, h)


def within(outer, inner):
    """inner (relative to outer's client area) on the screen."""
    return (outer[0] + inner[0], outer[1] + inner[1], inner[2], inner[3])


# --- the game ------------------------------------------------------------------------------------


def radio_checked(s, shot):
    """Which radio button shows its dot: 1, 2, or None when not exactly one."""
    def dot(rect):
        x, y, w, h = s.main_rect(rect)
        cx, cy = x + 4, y + (h - 12) // 2 + 5
        px = [shot.pixel(cx + i, cy + j) for i in (0, 1) for j in (0, 1)]
        return all(p is not None and sum(p) < 3 * 80 for p in px)
    dots = [n for n, rect in ((1, ENTER_FOUR_SENTENCES), (2, GO)) if dot(rect)]
    return dots[0] if len(dots) == 1 else None


def selected(s, n):
    def check(shot):
        got = radio_checked(s, shot)
        return None if got == n else "radio button %d is not the one selected (%s)" % (
            n, "radio button %d is" % got if got else "not exactly one shows its dot")
    return check


def entry_checks(s):
    """The main window in sentence entry."""
    return [
        mostly(s.main_rect(BANNER), BLUE, 0.5, "the blue banner"),
        some_of(s.main_rect(BANNER), YELLOW, "the banner's text"),
        all_of(s.main_rect(RECALL_PANEL_BELOW_RADIOS), GRAY, "the place of the hidden recall panel"),
        selected(s, 1),
    ]


def flash(s, what, colours, started):
    """Waits for the flash dialog with a bar of one of colours, then for it to close by itself.
    Gives the bar's colour."""
    def shown():
        if s.window_named("mnemox"):
            return "a message box is open instead"
        hit = [geo for name, geo in s.windows().values() if geo == FLASH]
        if not hit:
            return "no window at %d,%d size %dx%d" % FLASH
        shot = s.shoot()
        bar = within(FLASH, FLASH_BAR)
        for colour in colours:
            # The bar's lower right is clear of the text; the dialog's white margins surround it.
            checks = [
                mostly(bar, colour, 0.5, "the bar"),
                all_of((bar[0] + bar[2] - 60, bar[1] + bar[3] - 8, 60, 8), colour, "the bar's lower right"),
                all_of((FLASH[0], FLASH[1], FLASH[2], FLASH_BAR[1]), WHITE, "the margin above the bar"),
                all_of((FLASH[0], FLASH[1], FLASH_BAR[0], FLASH[3]), WHITE, "the margin left of the bar"),
                all_of((bar[0] + bar[2], FLASH[1], FLASH[2] - FLASH_BAR[0] - FLASH_BAR[2], FLASH[3]), WHITE,
                       "the margin right of the bar"),
                all_of((FLASH[0], bar[1] + bar[3], FLASH[2], FLASH[3] - FLASH_BAR[1] - FLASH_BAR[3]), WHITE,
                       "the margin below the bar"),
                some_of(bar, WHITE, "the bar's text"),
            ]
            reasons = [r for r in (c(shot) for c in checks) if r]
            if not reasons:
                return colour
            last = reasons
        return "; ".join(last)
    colour = s.wait_for(what, shown)
    s.keep(what.replace(" ", "-").replace('"', ""))
    s.wait_for(what + " to close by itself", lambda: not any(g == FLASH for _, g in s.windows().values()),
               interval=0.02)
    shown_for = time.monotonic() - started
    if shown_for < FLASH_TIME - 0.05:
        raise Failure("%s closed %.2f s after the input that opened it, before its %.1f s were up" % (
            what, shown_for, FLASH_TIME))
    return colour


def play(s: Session):
    binary = s.set_up()
    s.step = "starting the program"
    s.start_program(binary)
    # The main window's frame lies just outside the screen's top left corner (-4, -4); where the
    # window would reach past the screen's right or bottom edge it is cut there.
    main_client = (-4 + FRAME, -4 + FRAME + CAPTION, min(s.main_outer[0] - 2 * FRAME, s.width),
                   min(s.main_outer[1] - 2 * FRAME - CAPTION, s.height - (-4 + FRAME + CAPTION)))

    entry_phase = entry_checks(s)

    # The main window at its place, in its designed colours.
    s.step = "the main window"
    _, geo = s.wait_for('the main window "Mnemox"', lambda: s.window_named("Mnemox"))
    if geo != main_client:
        raise Failure("main window client area at %d,%d size %dx%d, expected %d,%d size %dx%d" % (geo + main_client))
    s.main_client = geo
    s.screen_shows("the main window's designed colours", entry_phase + [
        all_of(s.main_rect((0, 0, 10, 320)), GRAY, "the gray margin left of the rows"),
        all_of(s.main_rect((260, 10, 170, 25)), GRAY, "the gray background right of row 1"),
        all_of(s.main_rect(ROW2_MARK), LIME, "the lime mark under the 2"),
        all_of(s.main_rect(ROW4_MARK), PURPLE, "the purple mark under the 4"),
        mostly(s.main_rect(NOTICE), GREEN, 0.5, "the green notice"),
    ] + [all_of(inset(s.main_rect(EDIT[n]), 1), GRAY, "the place of the hidden edit box %d" % n) for n in EDIT])
    s.keep("01-start")

    # Four sentences, each in the edit box its "Click Me" opens.
    for n, sentence in enumerate(SENTENCES, 1):
        s.step = "typing sentence %d" % n
        s.click_main(BUTTON[n])
        # The box's right end: the caret blinks at its left.
        s.screen_shows("edit box %d to open" % n, [all_of(right_end(inset(s.main_rect(EDIT[n]), 3), 40), WHITE,
                                                          "edit box %d" % n)] +
                       [all_of(inset(s.main_rect(EDIT[m]), 1), GRAY, "the place of edit box %d" % m)
                        for m in EDIT if m != n])
        s.type(sentence)
    s.screen_shows("sentence 4 to be typed", [some_of(inset(s.main_rect(EDIT[4]), 3), (0, 0, 0), "edit box 4")])
    s.keep("02-sentences")

    # "Go" with a sentence of three words: the message box, captioned with the program file's name.
    s.step = "Go with a short sentence"
    s.click_main(GO)
    _, box = s.wait_for('the message box "mnemox"', lambda: s.window_named("mnemox"))
    x, y, w, h = box
    if abs(x - (s.width - w) // 2) > 1 or abs(y - (s.height - h) // 2) > 1:
        raise Failure("message box at %d,%d size %dx%d is not centred on the %dx%d screen" % (box + (s.width, s.height)))
    s.shoot()
    s.keep("03-message")
    s.key("Return")
    s.wait_for("the message box to close on Return", lambda: not s.window_named("mnemox"))
    s.screen_shows('"Enter Four Sentences" selected again, the edit boxes closed', [
        selected(s, 1)] + [all_of(inset(s.main_rect(EDIT[m]), 1), GRAY, "the place of edit box %d" % m) for m in EDIT])

    # Row 4 put right: its box opens with the old text selected, which the new one replaces.
    s.step = "correcting sentence 4"
    s.click_main(BUTTON[4])
    s.screen_shows("edit box 4 to open again", [some_of(inset(s.main_rect(EDIT[4]), 3), WHITE, "edit box 4")])
    s.key("ctrl+a")
    s.type(ROW4_FIXED)

    # A valid "Go": the blue "Shuffling Words" bar, then the recall controls.
    s.step = "Go with four good sentences"
    started = time.monotonic()
    s.click_main(GO)
    flash(s, "04 shuffling", [BLUE], started)
    s.screen_shows("the recall phase", [
        selected(s, 2),
        all_of(s.main_rect(BANNER), GRAY, "the place of the hidden banner"),
        mostly(s.main_rect(RECALL_PANEL), PURPLE, 0.5, "the purple recall panel"),
        all_of(right_end(inset(s.main_rect(ANSWER_EDIT), 3), 40), WHITE, "the answer box"),
    ])
    s.keep("05-recall")

    # Four answers, each judged with a green or a red bar.
    verdicts = []
    answers = SENTENCES[:3] + [ROW4_FIXED]
    for n, answer in enumerate(answers, 1):
        s.step = "answer %d" % n
        s.type(answer)
        started = time.monotonic()
        s.key("Return")
        colour = flash(s, "06 verdict %d" % n, [GREEN, RED], started)
        verdicts.append("Correct" if colour == GREEN else "No")
        if n < 4:
            s.screen_shows("the prompt for number %d" % (n + 1), [
                mostly(s.main_rect(RECALL_PANEL), PURPLE, 0.3, "the purple recall panel"),
                # Emptied: no text right of the caret, which stands at the box's left edge.
                all_of(within(inset(s.main_rect(ANSWER_EDIT), 3), (6, 0, 300, 18)), WHITE, "the emptied answer box"),
                # The revealed sentence stands at the left; the box's right end is clear of it.
                all_of(right_end(inset(s.main_rect(EDIT[n]), 3), 40), WHITE, "the revealed edit box %d" % n),
            ])

    # The score window, level with the recall panel; its Ok returns to sentence entry.
    s.step = "the score"
    _, score = s.wait_for('the score window "Number Right"', lambda: s.window_named("Number Right"))
    # Its Top is that of the recall panel in the main window (333 as designed, moved with the layout).
    expected = (81 + FRAME, RECALL_PANEL[1] + s.dy + FRAME + CAPTION) + SCORE_SIZE
    if score != expected:
        raise Failure("score window client area at %d,%d size %dx%d, expected %d,%d size %dx%d" % (score + expected))
    s.screen_shows("the score", [
        mostly(score, WHITE, 0.8, "the score window"),
        some_of(within(score, SCORE_TEXT), (0, 0, 0), "the score text"),
    ])
    s.keep("07-score")
    s.click(within(score, SCORE_OK))
    s.wait_for("the score window to close on Ok", lambda: not s.window_named("Number Right"))
    s.screen_shows("sentence entry again", entry_phase +
                   [all_of(inset(s.main_rect(EDIT[m]), 1), GRAY, "the place of edit box %d" % m) for m in EDIT])
    s.keep("08-entry-again")

    # Help, closed with Alt+X.
    s.step = "help"
    s.click_main(HELP_BUTTON)
    _, help_geo = s.wait_for('the help window "Help"', lambda: s.window_named("Help"))
    if help_geo != HELP:
        raise Failure("help window client area at %d,%d size %dx%d, expected %d,%d size %dx%d" % (help_geo + HELP))
    s.screen_shows("the help text", [
        mostly(within(HELP, HELP_HEADING), BLUE, 0.4, "the blue heading"),
        some_of(within(HELP, (17, 52, 472, 245)), (0, 0, 0), "the instructions"),
    ])
    s.keep("09-help")
    s.key("alt+x")
    s.wait_for("the help window to close on Alt+X", lambda: not s.window_named("Help"))

    # Alt+F4 closes the main window, which ends the program.
    s.step = "closing"
    s.screen_shows("the main window after help", entry_phase)
    s.key("alt+F4")
    try:
        code = s.program.wait(WAIT)
    except subprocess.TimeoutExpired:
        s.shoot()
        raise Failure("the program is still running %.0f s after Alt+F4 (%s); windows: %s" % (
            WAIT, machine_load(), s.describe_windows()) + stacks(s.program))
    if code != 0:
        raise Failure("the program ended with exit code %d" % code)
    return verdicts


def end_with_alt_f4(s):
    """Alt+F4 on the window that has the keyboard, the main window: the program must end with exit
    status 0."""
    s.step = "closing"
    s.key("alt+F4")
    try:
        code = s.program.wait(WAIT)
    except subprocess.TimeoutExpired:
        raise Failure("the program is still running %.0f s after Alt+F4 (%s); windows: %s" % (
            WAIT, machine_load(), s.describe_windows()) + stacks(s.program))
    if code != 0:
        raise Failure("the program ended with exit code %d" % code)


def start_private_bus(s, told_to_serve_readers=True):
    """A private D-Bus session for the program and the test's own clients, named in s.env, with
    the program told to serve the accessibility bus (unless told_to_serve_readers is false: a
    screen reader that runs makes it serve it); at-spi2-core's accessibility bus is started on it
    when first asked for. Gives the bus daemon."""
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=s.env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
    address = bus.stdout.readline().decode().strip()
    if not address:
        raise Failure("dbus-daemon gave no address")
    s.env["DBUS_SESSION_BUS_ADDRESS"] = address
    if told_to_serve_readers:
        s.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    return bus


def main():
    return run_story(__doc__, play, lambda s, verdicts, seconds: (
        "played a whole game on a %dx%d screen in %.1f s; verdicts: %s" % (
            s.width, s.height, seconds, ", ".join(verdicts))))


if __name__ == "__main__":
    sys.exit(main())
