"""The processes of one test run, and the system user it may make: none outlives the run.

A test's script holds every process it starts below it: it adopts its orphans
(PR_SET_CHILD_SUBREAPER), so that a process whose parent has gone (a compositor's client, a
daemon that forks itself away, even into a session of its own) is re-parented to the script
rather than to init, and it is sent SIGTERM when the process that started it (ctest) goes
(PR_SET_PDEATHSIG). ctest ends a test that runs past its TIMEOUT with SIGKILL to the whole tree
of processes below it, which thus holds them all. At its end the script ends whatever is still
below it, and the processes of its run user; a check then finds none of them left.

A compositor that will not run as root runs, when the test is run as root, as a system user of
the run's own: its name has a random part, so that runs at the same time each have one, and it
is removed at the run's end. Its comment names the run's process, so that one left by a run
that was killed outright (SIGKILL, which nothing can catch) is removed by the next run; so are
the folders of the run's own under /tmp (private_folder). A test run by a user other than root
runs the compositor as that user, which needs no user made.
"""

import atexit
import ctypes
import os
import pwd
import secrets
import shutil
import signal
import subprocess
import tempfile
import time

_PR_SET_PDEATHSIG, _PR_SET_CHILD_SUBREAPER = 1, 36
_libc = ctypes.CDLL(None, use_errno=True)


def hold_descendants():
    """Run once at the script's start: its orphans come to it, and it hears of ctest's end."""
    _libc.prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


def die_with_parent():
    """Run in a child before exec (after any change of user, which clears the setting): the
    child gets SIGTERM when its parent goes, however it goes."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


class Process:
    def __init__(self, pid, stat, uid, args):
        self.pid = pid
        # comm may hold blanks and parentheses: the fields after it start after the last ")".
        self.comm = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        self.state, self.ppid, self.pgid = fields[0], int(fields[1]), int(fields[2])
        self.start = int(fields[19])
        self.uid = uid
        self.args = args

    def alive(self):
        return self.state not in ("Z", "X")

    def __str__(self):
        try:
            user = pwd.getpwuid(self.uid).pw_name
        except KeyError:
            user = str(self.uid)
        return "%d %s (%s, user %s)" % (self.pid, self.args or "[%s]" % self.comm,
                                        "a zombie" if not self.alive() else "state " + self.state, user)


def process(pid):
    """The process of that id as /proc shows it now, or None when there is none."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            stat = f.read()
        with open("/proc/%d/status" % pid) as f:
            uid = next(int(line.split()[1]) for line in f if line.startswith("Uid:"))
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            args = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except (OSError, StopIteration, ValueError):
        return None
    return Process(pid, stat, uid, args)


def processes():
    found = (process(int(n)) for n in os.listdir("/proc") if n.isdigit())
    return [p for p in found if p]


def users_processes(uid, among=None):
    """The processes of the user uid, as this system's user database names users: those that
    see the same root folder. A process in a chroot (a Debian 13 root on a Debian 12 host, say)
    shares the process ids but has a user database of its own, where the uid is another user."""
    here = os.stat("/")

    def same_root(pid):
        try:
            there = os.stat("/proc/%d/root" % pid)
        except OSError:
            return False
        return (there.st_dev, there.st_ino) == (here.st_dev, here.st_ino)
    return [p for p in (processes() if among is None else among) if p.uid == uid and same_root(p.pid)]


def descendants(of=None, among=None):
    """The processes below the given one (this one by default)."""
    of = of or os.getpid()
    among = processes() if among is None else among
    children = {}
    for p in among:
        children.setdefault(p.ppid, []).append(p)
    found, todo = [], [of]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child.pid)
    return found


def _reap():
    """Collects this process's ended children (Popen's own included: call it last)."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def _left(uid):
    """The live processes below this one, and those of the user uid that are not below it; this
    one's zombies are reaped first."""
    _reap()
    everything = processes()
    mine = [p for p in descendants(among=everything) if p.alive()]
    pids = {p.pid for p in mine}
    theirs = [] if uid is None else [p for p in users_processes(uid, everything) if p.pid not in pids and p.alive()]
    return mine, theirs


def end_everything(uid=None, grace=5.0):
    """Ends every process below this one and every process of the user uid (the run's own):
    SIGTERM first, SIGKILL to those still there after grace seconds; waits until they are gone,
    up to as long again. Gives, as texts, the processes it ended, those of them that were of the
    user but not below this one (escaped: had this script been killed outright, nothing would
    have ended them), and those still there at the end."""
    ended, escaped = {}, {}
    deadline = time.monotonic() + grace
    killed = False
    while True:
        mine, theirs = _left(uid)
        if not mine and not theirs:
            return list(ended.values()), list(escaped.values()), []
        for p in mine + theirs:
            ended.setdefault(p.pid, str(p))
            if p in theirs:
                escaped.setdefault(p.pid, str(p))
            try:
                os.kill(p.pid, signal.SIGKILL if killed else signal.SIGTERM)
            except (ProcessLookupError, PermissionError):
                pass
        if time.monotonic() > deadline:
            if killed:
                return list(ended.values()), list(escaped.values()), [str(p) for p in mine + theirs]
            killed = True
            deadline = time.monotonic() + grace
        time.sleep(0.05)


def _this_run():
    me = process(os.getpid())
    return me.pid, me.start


def _run_gone(pid, start):
    p = process(pid)
    return p is None or p.start != start


def private_folder(prefix):
    """A new folder of the run's own under /tmp (mode 0700), named after the run's process; the
    folders of that prefix that runs killed outright left behind are removed first."""
    tmp = tempfile.gettempdir()
    for name in os.listdir(tmp):
        parts = name[len(prefix):].split("-")[0].split(".")
        path = os.path.join(tmp, name)
        try:
            mine = os.lstat(path).st_uid == os.geteuid()
        except OSError:
            continue  # gone meanwhile, with the run that made it
        if (name.startswith(prefix) and len(parts) == 2 and all(p.isdigit() for p in parts) and mine
                and _run_gone(int(parts[0]), int(parts[1]))):
            shutil.rmtree(path, ignore_errors=True)
    return tempfile.mkdtemp(prefix="%s%d.%d-" % ((prefix,) + _this_run()))


# --- the run's own user --------------------------------------------------------------------------


PREFIX = "mnemox-e2e-"
_COMMENT = "mnemox e2e run %d %d"  # the run's process id and start time


def _tool(name):
    return shutil.which(name, path=os.environ.get("PATH", "") + ":/usr/sbin:/sbin") or name


def _locked_retry(cmd, attempts=60):
    """Runs useradd or userdel, again while another run holds the user database's lock."""
    for _ in range(attempts):
        r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        out = r.stdout.decode(errors="replace").strip()
        if r.returncode == 0 or "lock" not in out:
            return r.returncode, out
        time.sleep(0.5)
    return r.returncode, out


def _run_alive(comment):
    parts = comment.split()
    if len(parts) != 5 or " ".join(parts[:3]) != "mnemox e2e run":
        return True  # not one of ours as far as can be told: left alone
    return not _run_gone(int(parts[3]), int(parts[4]))


def remove_user(name):
    """Ends the user's processes and removes the user; gives the reasons it could not."""
    try:
        uid = pwd.getpwnam(name).pw_uid
    except KeyError:
        return []
    problems = []
    for p in users_processes(uid):
        try:
            os.kill(p.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    code, out = _locked_retry([_tool("userdel"), name])
    if code != 0:
        problems.append("userdel %s failed (exit code %d): %s" % (name, code, out))
    return problems


class RunUser:
    """The run's own system user (made as root only): name, uid, gid."""

    def __init__(self):
        for entry in pwd.getpwall():
            if entry.pw_name.startswith(PREFIX) and not _run_alive(entry.pw_gecos):
                remove_user(entry.pw_name)  # left by a run that was killed outright
        self.name = PREFIX + secrets.token_hex(4)
        code, out = _locked_retry([_tool("useradd"), "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                                   "--comment", _COMMENT % _this_run(), self.name])
        if code != 0:
            raise OSError("useradd %s failed (exit code %d): %s" % (self.name, code, out))
        entry = pwd.getpwnam(self.name)
        self.uid, self.gid = entry.pw_uid, entry.pw_gid
        atexit.register(self.remove)  # also when the script ends by an error of its own

    def remove(self):
        problems = remove_user(self.name)
        try:
            pwd.getpwnam(self.name)
            problems.append("the user %s is still there" % self.name)
        except KeyError:
            pass
        return problems
