#!/usr/bin/env python3
"""Starts the installed Mnemox with too few descriptors or too little memory allowed, and with
just enough: it must say what is missing in one line and end, or play.

    starved_start.py --cmake CMAKE --build BUILD_DIR --work WORK_DIR

Each start is on one Xvfb server (no window manager), under limits set by the shell as a user
sets them (`ulimit`, which lowers the hard limit with the soft one):
- too few open files (ulimit -n 4, 6, 7, 8, 20) or too little address space (ulimit -v 100 MB,
  104 MB): the program must end on its own with exit status 1, having said in one line which
  limit is too low, and must not hang, crash or abort;
- only the soft limit low (ulimit -S -n 8, ulimit -S -v 104 MB, the hard limits left as they are):
  the program raises what it may and plays;
- the limits at what the program asks for (ulimit -n 64, ulimit -v 256 MB): it plays: its main
  window comes up, Help opens and closes, and Alt+F4 ends it with exit status 0.
The sanitizer build cannot run in a limited address space at all (the sanitizer reserves its
shadow memory at start): there the address-space starts are left out, and the test says so.
"""

import subprocess
import sys
import time

from play_game import WAIT, end_processes, stacks
from story import Failure, run_story

# (name, the shell's limits, what the program must do: the limit it names, or "plays")
STARTS = [
    ("files_4", "ulimit -n 4", "open files"),
    ("files_6", "ulimit -n 6", "open files"),
    ("files_7", "ulimit -n 7", "open files"),
    ("files_8", "ulimit -n 8", "open files"),
    ("files_20", "ulimit -n 20", "open files"),
    ("memory_100MB", "ulimit -v %d" % (100 << 10), "memory"),
    ("memory_104MB", "ulimit -v %d" % (104 << 10), "memory"),
    ("soft_files_8", "ulimit -S -n 8", "plays"),
    ("soft_memory_104MB", "ulimit -S -v %d" % (104 << 10), "plays"),
    ("files_64", "ulimit -n 64", "plays"),
    ("memory_256MB", "ulimit -v %d" % (256 << 10), "plays"),
]


def sanitized(binary):
    """Whether the program is the sanitizer build."""
    r = subprocess.run(["readelf", "-d", binary], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if b"libasan" in r.stdout:
        return True
    r = subprocess.run(["nm", "-D", binary], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return b"__asan_init" in r.stdout


def start(s, binary, name, limits):
    log = open(s.log(name + ".log"), "wb")
    # The shell sets the limits, then becomes the program.
    s.program = subprocess.Popen(["/bin/sh", "-c", limits + ' && exec "$0"', binary], cwd=s.work, env=s.env,
                                 stdout=log, stderr=subprocess.STDOUT)
    return s.program


def refused(s, name, program, named):
    s.wait_for("the program to end on its own", lambda: program.poll() is not None)
    said = s.read(name + ".log").strip()
    lines = said.splitlines()
    if program.returncode != 1:
        raise Failure("it ended with exit code %d (%s), not 1; it said: %r" % (
            program.returncode, "a signal" if program.returncode < 0 else "its own", said))
    if len(lines) != 1 or not lines[0].startswith("mnemox: ") or named not in lines[0]:
        raise Failure("it said %r, not one line naming the %s" % (said, named))
    return lines[0]


def plays(s, program):
    s.wait_for('the main window "Mnemox"', lambda: s.window_named("Mnemox") or (
        "the program ended with exit code %d" % program.returncode if program.poll() is not None else None))
    # With no window manager the keys go to the window under the pointer.
    s.run("xdotool", "mousemove", "320", "240")
    s.key("shift+Tab", "Return")
    help_window = s.wait_for("Help, opened from row 1's button by Shift+Tab and Enter", lambda: s.window_named("Help"))
    s.run("xdotool", "mousemove", "--window", str(help_window[0]), "20", "20")
    s.key("alt+x")
    s.wait_for("Help closed by Alt+X", lambda: not s.window_named("Help"))
    s.run("xdotool", "mousemove", "320", "240")
    deadline = time.monotonic() + WAIT
    while program.poll() is None:
        if time.monotonic() > deadline:
            raise Failure("the program is still running %.0f s after Alt+F4" % WAIT + stacks(program))
        s.key("alt+F4")
        try:
            program.wait(2)
        except subprocess.TimeoutExpired:
            pass
    if program.returncode != 0:
        raise Failure("it ended with exit code %d" % program.returncode)


def story(s):
    binary = s.set_up()
    left_out = sanitized(binary)
    done = []
    for name, limits, expected in STARTS:
        if left_out and "-v" in limits:
            print("%s: left out: the sanitizer build cannot run in a limited address space" % name)
            continue
        s.step = "%s (%s)" % (name, limits)
        program = start(s, binary, name, limits)
        try:
            if expected == "plays":
                plays(s, program)
                done.append("%s: played" % name)
            else:
                done.append("%s: %s" % (name, refused(s, name, program, expected)))
        finally:
            end_processes(program)
        print(done[-1])
    return done


if __name__ == "__main__":
    sys.exit(run_story(__doc__, story, lambda s, done, seconds: "%d starts as they should in %.1f s" % (
        len(done), seconds)))
