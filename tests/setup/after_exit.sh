#!/usr/bin/env bash
# Runs a test's clean-up once the test has ended, however it ends: also when it is killed with
# SIGKILL (ctest's timeout), where its own EXIT trap cannot run. Start it detached, first thing:
#   setsid -f after_exit.sh PID STARTTIME COMMAND...
# It waits for the process PID, started at STARTTIME (the 22nd field of /proc/PID/stat, so that
# a new process given the same number later is not taken for it), to end, then runs COMMAND.
# The clean-up must do nothing harmful when the test has cleaned up after itself already.
exec </dev/null >/dev/null 2>&1
pid=$1 start=$2
shift 2
starttime() { sed -n 's/^.*) [^ ]* \([^ ]* \)\{18\}\([0-9]*\) .*$/\2/p' "/proc/$1/stat" 2>/dev/null; }
[ -n "$start" ] || exit 1
while [ "$(starttime "$pid")" = "$start" ]; do sleep 1; done
exec "$@"
