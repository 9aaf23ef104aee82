"""The run of an end-to-end script, shared by every script here: its command line and work
folder, the signals and the alarm that end it as a Failure, the run of its story with the report
of a failure, and the end of whatever the run left running.

A script's story is a function of its session that raises Failure (or an error of a process) for
what it finds wrong; run_story prints the step it failed in and what the session has to show of
it, or the story's summary, and fails the run too when a process outlived the run's end.
"""

import argparse
import atexit
import os
import re
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written next to the sources
import run_processes  # noqa: E402


class Failure(Exception):
    pass


def screen_size(text):
    m = re.fullmatch(r"(\d+)x(\d+)", text)
    if not m:
        raise argparse.ArgumentTypeError("expected WIDTHxHEIGHT")
    return int(m.group(1)), int(m.group(2))


def new_session(doc, last_resort, screen=True, options=None, session=None):
    """What every script here starts with: its command line (--cmake, --build, --work and, with
    screen, --screen; options(parser) adds the script's own), its work folder emptied, a Session
    (or the given session class), and signals that end it as a Failure, the alarm after
    last_resort seconds (each wait has its own, shorter limit)."""
    parser = argparse.ArgumentParser(description=doc.split("\n\n")[0])
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    if screen:
        parser.add_argument("--screen", type=screen_size, default=(640, 480))
    if options:
        options(parser)
    args = parser.parse_args()
    if not screen:
        args.screen = (640, 480)

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)

    run_processes.hold_descendants()
    sys.stdout, sys.stderr = Unbroken(sys.stdout), Unbroken(sys.stderr)
    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    signal.signal(signal.SIGHUP, on_signal)
    signal.signal(signal.SIGALRM, on_signal)
    signal.alarm(last_resort)
    # Whatever a script leaves running below it ends as it exits (finish_run() says what).
    atexit.register(run_processes.end_everything)
    if session is None:
        from play_game import Session  # the X session most scripts play in
        session = Session
    return session(args)


class Unbroken:
    """A standard stream that drops what is written once its reader has gone (ctest, stopped
    with Ctrl+C, takes its end of the pipe with it), so that the run still ends its processes."""

    def __init__(self, stream):
        self._stream = stream

    def write(self, text):
        try:
            return self._stream.write(text)
        except (OSError, ValueError):
            return len(text)

    def flush(self):
        try:
            self._stream.flush()
        except (OSError, ValueError):
            pass

    def __getattr__(self, name):
        return getattr(self._stream, name)


_stopping = False


def on_signal(number, _frame):
    """The first signal ends the run as a Failure; the ending itself goes on through later ones
    (ctest's own end, which follows a Ctrl+C, sends the run SIGTERM)."""
    if not _stopping:
        stopping()
        raise Failure("stopped by signal %d" % number)


def stopping():
    """From now on the run is ending: signals no longer break into it."""
    global _stopping
    _stopping = True
    signal.alarm(0)


def finish_run(user=None):
    """The run's end, once its processes have been ended one by one: ends whatever is still
    below the script and the processes of the run's user (a run_processes.RunUser), and removes
    the user. Says what it ended; gives the reasons the run left something behind, or none."""
    stopping()
    ended, escaped, left = run_processes.end_everything(user.uid if user else None)
    if ended:
        print("ended at the run's end, left running by the run's processes:\n  " + "\n  ".join(ended))
    problems = []
    if escaped:
        problems.append("processes of the run's user %s had got away from the test's tree of processes:\n  %s" % (
            user.name, "\n  ".join(escaped)))
    if left:
        problems.append("still running after SIGKILL:\n  " + "\n  ".join(left))
    if user:
        problems += user.remove()
    return problems


def run_left_nothing(user=None):
    """finish_run(user), each reason the run left something behind said as a failure; whether it
    left nothing."""
    problems = finish_run(user)
    for problem in problems:
        print("FAILED at the end: " + problem)
    return not problems


def run_story(doc, story, summary, session_class=None, last_resort=240, screen=True, options=None, errors=()):
    """Runs story(session) in a new session (new_session's last_resort, screen and options); on
    failure (a Failure, a process's error, or one of errors) reports the step and what the session
    has to show of it (Session.report_failure) and the program's output. summary(session,
    result, seconds) gives the line printed on success. The run then ends whatever it left
    running, the processes of the session's run user (s.user, where it has one) among them, and
    fails if something outlived that. Gives the exit code."""
    s = new_session(doc, last_resort, screen=screen, options=options, session=session_class)
    started = time.monotonic()
    try:
        result = story(s)
    except (Failure, subprocess.SubprocessError, OSError) + tuple(errors) as e:
        stopping()
        print("FAILED while %s: %s" % (s.step, e))
        s.report_failure()
        s.stop()
        output = s.program_output()
        if output:
            print("program output:\n" + output[-6000:])
        run_left_nothing(getattr(s, "user", None))
        return 1
    finally:
        stopping()
        s.stop()
    print(summary(s, result, time.monotonic() - started))
    output = s.program_output()
    if output:
        print("program output:\n" + output[-6000:])
    return 0 if run_left_nothing(getattr(s, "user", None)) else 1


def print_log_ends(folder, names, length):
    """The last length characters of each of the folder's logs named (a WorkFolder's), those
    that were written, each under its name."""
    for name in names:
        text = folder.read(name)
        if text:
            print("--- %s (end) ---\n%s" % (name, text[-length:]))
