"""A session under Debian's Orca, apart from any other Orca on the machine, and what it speaks.

Orca runs on a private D-Bus session with a speech-dispatcher of its own, in HOME and XDG folders
under the work folder. Its launcher, as Debian ships it, lists the processes named "orca" of the
same user: with --replace it kills them (a contributor's own screen reader, another run of the
suite), without it it refuses to start while one runs. So this Orca starts through the launcher's
own main() with that list emptied, and under a process name other than "orca", so that the
user's launcher does not end it either. A stand-in process named "orca" runs beside it all along,
and must still be running at the end.

Everything the session starts carries a mark in its environment (its bus's activated services
too), and whatever still carries it when the session stops is ended.

What Orca speaks is read from its debug log, which both Debian 12's Orca 43 and Debian 13's Orca
48 write alike: each utterance ("SPEECH OUTPUT: '...'") with its time, and each text handed to
speech-dispatcher ("SPEECH DISPATCHER: Speaking '<speak>...</speak>'"), say-all's included.
Utterances are judged by their words: case, punctuation and blanks aside, and a role as either
release names it ("push button" or "button").
"""

import collections
import datetime
import html
import itertools
import json
import os
import re
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

from play_game import WAIT, die_with_parent, end_processes, end_with_alt_f4, start_private_bus
from story import Failure
from play_keyboard import ManagedSession

# Debian's Orca, started through its launcher's main() with two of the launcher's functions
# replaced: the one that lists the user's other Orcas (so that this one neither ends nor waits for
# them) and the one that names the process "orca". Its debug log is line-buffered (the launcher's
# own file is buffered in blocks, so what Orca has just spoken could wait there unseen), at the
# levels the launcher's --debug sets. Orca's settings that the session changes (orca_settings) are
# set before it reads them.
ORCA = """
import json
import sys
from orca import debug
log = sys.argv.pop(1)
debug.debugLevel = debug.LEVEL_ALL
if hasattr(debug, "eventDebugLevel"):
    debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(log, "w", buffering=1)
launcher = {"__name__": "orca_launcher", "__file__": "/usr/bin/orca"}
with open("/usr/bin/orca") as f:
    exec(compile(f.read(), "/usr/bin/orca", "exec"), launcher)
from orca import settings
for name, value in json.loads(sys.argv.pop(1)).items():
    setattr(settings, name, value)
launcher["otherOrcas"] = lambda: []
launcher["setProcessName"] = lambda name: False
sys.argv[0] = "/usr/bin/orca"
sys.exit(launcher["main"]())
"""

# One role as the releases word it: each wording on the left is the role on the right.
SAME_ROLE = [("push button", "button")]


def words(text):
    """What an utterance says, word by word, lower case, each role in one wording."""
    said = " ".join(re.findall(r"[\w%]+", text.lower()))
    for wording, role in SAME_ROLE:
        said = re.sub(r"\b%s\b" % wording, role, said)
    return said


def says(text, *expected):
    """text says the expected texts, one after the other, word for word. Each expected text may be
    a tuple of the ways it can be said."""
    said = words(text)
    ways = itertools.product(*((e if isinstance(e, tuple) else (e,)) for e in expected))
    return any(" ".join(w for w in map(words, way) if w) == said for way in ways)


def says_exactly(said, expected):
    """The utterances said are the expected texts, in this order: each utterance one expected
    text or, as a release may join them, several in a row."""
    def matches(si, ei):
        if si == len(said):
            return ei == len(expected)
        return any(says(said[si], *expected[ei:ei + k]) and matches(si + 1, ei + k)
                   for k in range(1, len(expected) - ei + 1))
    return matches(0, 0)


def says_within(text, expected):
    """text says what expected says, among other words."""
    return (" %s " % words(expected)) in (" %s " % words(text))


def orca_release():
    """The installed Orca's major release, 43 or 48 on Debian 12 or 13."""
    from orca import orca_platform
    return int(orca_platform.version.split(".")[0])


Mark = collections.namedtuple("Mark", "spoken synthesized log")


class OrcaSession(ManagedSession):
    """A managed session with a private bus, speech-dispatcher and Orca."""

    orca_settings = {}  # Orca's settings as the session changes them from their defaults

    ENTRY = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - ")
    SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)?\s*(?:[\[{].*)?\Z", re.S)
    SYNTHESIZED = re.compile(r"SPEECH DISPATCHER: Speaking '<speak>(.*?)</speak>'", re.S)
    REJECTED = re.compile(r"SPEECH: bad content sent to speak\(\):\s*(.*)", re.S | re.I)

    def __init__(self, args):
        super().__init__(args)
        self.bus = self.speechd = self.orca = self.stand_in = self.runtime = None
        self.read_upto = 0  # how much of Orca's log has been read
        self.entry = []  # the lines of the log's last entry, complete once the next one starts
        self.spoken = []  # (time, text): everything Orca has spoken so far
        self.synthesized = []  # every text Orca has handed to speech-dispatcher
        self.rejected = []  # what Orca refused to speak
        self.orca_log = self.log("orca.debug")
        self.speechd_log = self.log("speechd")
        self.mark_env = "MNEMOX_E2E_ORCA_SESSION"
        self.mark_value = "%s %s" % (self.work, secrets.token_hex(8))

    # -- starting --

    def start_speech(self):
        self.env[self.mark_env] = self.mark_value
        self.short_runtime()
        home = self.log("home")
        self.env["HOME"] = home
        for name, folder in (("XDG_CONFIG_HOME", ".config"), ("XDG_DATA_HOME", ".local/share"),
                             ("XDG_CACHE_HOME", ".cache")):
            self.env[name] = os.path.join(home, folder)
            os.makedirs(self.env[name], exist_ok=True)
        self.start_stand_in()
        # libao, through which the espeak-ng module plays, writes to its null device.
        with open(os.path.join(home, ".libao"), "w") as f:
            f.write("default_driver=null\n")
        config = os.path.join(self.env["XDG_CONFIG_HOME"], "speech-dispatcher")
        os.makedirs(os.path.join(config, "modules"))
        shutil.copy("/etc/speech-dispatcher/modules/espeak-ng.conf", os.path.join(config, "modules"))
        os.makedirs(self.speechd_log)
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write('AudioOutputMethod "libao"\nAddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
                    'DefaultModule espeak-ng\nLogLevel 5\nLogDir "%s"\n' % self.speechd_log)

        self.bus = start_private_bus(self, told_to_serve_readers=False)
        address = os.path.join(self.env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        self.env["SPEECHD_ADDRESS"] = "unix_socket:" + address
        self.speechd = subprocess.Popen(
            ["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", config, "--socket-path", address,
             "--log-dir", self.speechd_log],
            env=self.env, stdout=open(self.log("speechd.out"), "wb"), stderr=subprocess.STDOUT,
            preexec_fn=die_with_parent)
        # Orca connects once, as it starts: to a speech-dispatcher that answers by then, or to none.
        self.wait_for("speech-dispatcher to answer on its socket", lambda: self.speechd_answers(address))
        self.start_braille()
        self.orca = subprocess.Popen([sys.executable, "-c", ORCA, self.orca_log, json.dumps(self.orca_settings)],
                                     env=self.env,
                                     stdout=open(self.log("orca.out"), "wb"), stderr=subprocess.STDOUT,
                                     preexec_fn=die_with_parent)
        self.wait_for("Orca to say it is on", lambda: self.heard_since(Mark(0, 0, 0), "Screen reader on.") or "not yet")
        if "SPEECH: Not available" in self.read("orca.debug"):
            raise Failure("Orca found no speech-dispatcher to speak through; see %s" % self.orca_log)
        self.check_apart()
        # pyatspi, for the test's own look at the rows, on the same buses.
        # A Wayland session has no X server to name.
        for name in ("DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"):
            if name in self.env:
                os.environ[name] = self.env[name]
            else:
                os.environ.pop(name, None)

    def start_braille(self):
        """What Orca shows its braille on, once it starts: nothing here (Orca finds no display)."""

    def short_runtime(self):
        """A runtime folder whose sockets' paths fit a socket address (108 bytes): the work
        folder's own, unless the work folder lies too deep; then one under /tmp, for this session
        alone, removed as it stops."""
        address = os.path.join(self.env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        if len(address.encode()) < 100:
            return
        self.runtime = tempfile.mkdtemp(prefix="mnemox-orca-")
        self.env["XDG_RUNTIME_DIR"] = self.runtime

    def speechd_answers(self, path):
        """speech-dispatcher answers a client on its socket (SSIP: a client names itself)."""
        if self.speechd.poll() is not None:
            raise Failure("speech-dispatcher ended at start (exit code %d); see %s" % (
                self.speechd.returncode, self.log("speechd.out")))
        try:
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
                client.settimeout(WAIT)
                client.connect(path)
                client.sendall(b"SET SELF CLIENT_NAME mnemox:test:ready\r\n")
                reply = client.recv(256)
                client.sendall(b"QUIT\r\n")
        except OSError as e:
            return "not yet: %s" % e
        return reply.startswith(b"2") or "it answered %r" % reply

    def start_stand_in(self):
        """A process named "orca" of the same user, as a contributor's own screen reader is: a
        copy of sleep under that name."""
        folder = self.log("stand-in")
        os.makedirs(folder)
        program = os.path.join(folder, "orca")
        shutil.copy(shutil.which("sleep"), program)
        self.stand_in = subprocess.Popen([program, "infinity"], env=self.env, preexec_fn=die_with_parent)

    @staticmethod
    def name_of(pid):
        try:
            with open("/proc/%d/comm" % pid) as f:
                return f.read().strip()
        except OSError:
            return None

    def check_apart(self):
        """The stand-in "orca" still runs, and the session's Orca is not named "orca"."""
        if self.stand_in.poll() is not None:
            raise Failure('the stand-in process "orca" of the same user ended (exit code %d)' % self.stand_in.returncode)
        if self.name_of(self.stand_in.pid) != "orca":
            raise Failure('the stand-in process is named %r, not "orca"' % self.name_of(self.stand_in.pid))
        if self.name_of(self.orca.pid) == "orca":
            raise Failure('the session\'s Orca is named "orca": the user\'s Orca, started with --replace, would end it')

    # -- ending --

    def end_game(self, rejected=True, sound=True):
        """The game's end: Orca refused nothing it was given (with rejected), speech-dispatcher's
        module made sound of what Orca said (with sound), Alt+F4 ends the program with exit status
        0, and the other Orca was left alone."""
        if rejected:
            self.step = "what Orca rejected"
            if self.rejected:
                raise Failure("Orca refused to speak: %s" % self.rejected)
        if sound:
            self.step = "speech-dispatcher's sound"
            with open(os.path.join(self.speechd_log, "speech-dispatcher.log"), errors="replace") as f:
                if f.read().count("Got audio") == 0:
                    raise Failure("speech-dispatcher's module made no sound of what Orca said")
        end_with_alt_f4(self)
        self.step = "looking at the other Orca"
        self.check_apart()

    def report_failure(self):
        super().report_failure()
        print("Orca spoke: %s" % [t for _, t in self.spoken][-60:])
        print("Orca's log: %s" % (self.orca_log if self.orca else "none"))

    def start_program(self, binary):
        options = self.env.get("LSAN_OPTIONS", "")
        m = re.search(r"suppressions=([^:]+)", options)
        if m:
            # The sanitizer build. The bridge keeps a copy of each key event until the reader has
            # answered for it, and the copy of a key Orca left unanswered is never freed: Qt's
            # (libQt6Gui has no frame pointers, so its frames are all there is to match).
            supp = self.log("lsan.supp")
            with open(m.group(1).strip("'\"")) as f, open(supp, "w") as out:
                out.write(f.read() + "\n# Qt's bridge: key events held for the reader's answer\nleak:libQt6Gui.so\n")
            self.env["LSAN_OPTIONS"] = options.replace(m.group(0), "suppressions='%s'" % supp)
        super().start_program(binary)

    # -- stopping --

    def marked(self):
        """The processes that carry this session's mark in their environment."""
        mark = ("%s=%s" % (self.mark_env, self.mark_value)).encode()
        found = []
        for pid in os.listdir("/proc"):
            if not pid.isdigit() or int(pid) == os.getpid():
                continue
            try:
                with open("/proc/%s/environ" % pid, "rb") as f:
                    if mark in f.read().split(b"\0"):
                        found.append(int(pid))
            except OSError:
                pass
        return found

    def stop(self):
        try:
            super().stop()
        finally:
            self.stop_speech()

    def stop_speech(self):
        end_processes(self.orca, self.speechd, self.bus, self.stand_in)
        # What the buses started (at-spi2-core's bus and registry) and anything left of the above.
        for sig in (signal.SIGTERM, signal.SIGKILL):
            left = self.marked()
            for pid in left:
                try:
                    os.kill(pid, sig)
                except OSError:
                    pass
            deadline = time.monotonic() + 5
            while left and time.monotonic() < deadline:
                left = [pid for pid in left if os.path.exists("/proc/%d" % pid) and
                        self.name_of(pid) is not None and not self.zombie(pid)]
                time.sleep(0.05)
            if not left:
                break
        if self.runtime:
            shutil.rmtree(self.runtime, ignore_errors=True)

    @staticmethod
    def zombie(pid):
        try:
            with open("/proc/%d/stat" % pid) as f:
                return f.read().rsplit(")", 1)[1].split()[0] == "Z"
        except OSError:
            return True

    # -- what Orca spoke --

    def read_speech(self):
        """Reads what Orca has added to its log."""
        if self.orca and self.orca.poll() is not None:
            raise Failure("Orca ended (exit code %d); see %s and %s" % (
                self.orca.returncode, self.orca_log, self.log("orca.out")))
        try:
            with open(self.orca_log, "rb") as f:
                f.seek(self.read_upto)
                data = f.read()
        except FileNotFoundError:
            return
        end = data.rfind(b"\n") + 1
        self.read_upto += end
        for line in data[:end].decode(errors="replace").splitlines():
            if self.ENTRY.match(line) and self.entry:
                self.take(self.entry)
                self.entry = []
            self.entry.append(line)

    def take(self, lines):
        """One whole entry of the log: its first line timed, the others its own or untimed ones."""
        m = self.ENTRY.match(lines[0])
        if not m:
            return
        today = datetime.date.today()
        clock = datetime.datetime.combine(today, datetime.time(int(m.group(1)), int(m.group(2)))) + \
            datetime.timedelta(seconds=float(m.group(3)))
        entry = "\n".join(lines)[m.end():]
        if entry.startswith("SPEECH OUTPUT: "):
            # A text with line breaks goes on over the next lines: the shortest whole utterance.
            for n in range(1, len(lines) + 1):
                said = self.SPOKEN.match("\n".join(lines[:n])[m.end():])
                if said:
                    self.spoken.append((clock.timestamp(), said.group(1).strip()))
                    break
        said = self.SYNTHESIZED.search(entry)
        if said:
            self.synthesized.append(html.unescape(re.sub(r"<[^>]*>", "", said.group(1))))
        rejected = self.REJECTED.search(entry)
        if rejected:
            self.rejected.append(rejected.group(1).strip())

    def mark(self):
        """A place in what Orca spoke: what is spoken after it is heard_since(mark)."""
        self.read_speech()
        return Mark(len(self.spoken), len(self.synthesized), self.read_upto)

    def heard_since(self, mark, text=None):
        """The utterances (time, text) since mark (all, or those that say text), read afresh."""
        self.read_speech()
        return [u for u in self.spoken[mark.spoken:] if text is None or says(u[1], text)]

    def texts_since(self, mark):
        return [t for _, t in self.heard_since(mark)]

    def log_since(self, mark):
        """Orca's log since mark, as it stands now."""
        with open(self.orca_log, "rb") as f:
            f.seek(mark.log)
            return f.read().decode(errors="replace")

    def synthesized_since(self, mark):
        """Every text handed to speech-dispatcher since mark, say-all's too."""
        self.read_speech()
        return self.synthesized[mark.synthesized:]

    def expect(self, what, mark, texts, timeout=WAIT):
        """Waits until the utterances since mark include texts, in this order, each its own
        utterance or several in a row as one; gives the utterance of the last one."""
        def holds():
            said = self.heard_since(mark)
            i = 0
            last = None
            for u in said:
                # The longest run of the texts to come that the utterance says, as one.
                k = next((k for k in range(len(texts) - i, 0, -1) if says(u[1], *texts[i:i + k])), 0)
                if k:
                    i += k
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
