#!/usr/bin/env bash
# The program's command line and its start without a display it can reach, as a user at a
# terminal meets them: --help and --version answer without any display and end with status 0;
# any other argument is refused with a message and status 2; a display that is not set, or names
# no X server or no Wayland compositor, is said in one line on standard error with status 1.
#
#   program_start.sh PROGRAM VERSION WORK_DIR
set -uo pipefail
program=$1 version=$2 work=$3
rm -rf "$work" && mkdir -p "$work" || exit 1
# The runtime directory under /tmp, where a socket's path stays short enough wherever WORK_DIR is.
runtime=$(mktemp -d) || exit 1
trap 'rm -rf "$runtime"' EXIT

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# An X display number with no server, and a Wayland socket that nobody listens on any more.
n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
dead_x=":$n"
python3 -c 'import socket, sys; s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.close()' \
    "$runtime/wayland-dead" || exit 1

# Runs the program in a clean environment plus the given variables; sets out, err and code.
start() { # args... [:: VAR=value...]
    local args=() vars=()
    while [ $# -gt 0 ] && [ "$1" != :: ]; do args+=("$1"); shift; done
    [ "${1:-}" = :: ] && shift
    vars=("$@")
    env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$runtime" "${vars[@]}" \
        timeout 60 "$program" "${args[@]}" >"$work/out" 2>"$work/err" </dev/null
    code=$?
    out=$(cat "$work/out") err=$(cat "$work/err")
}

# --help and --version, with no display and with a dead one: on standard output only.
for display in "" "DISPLAY=$dead_x"; do
    start --version :: $display
    [ "$code" -eq 0 ] && [ "$out" = "mnemox $version" ] && [ -z "$err" ] ||
        fail "--version ($display): status $code, printed '$out', error '$err'"
    start --help :: $display
    lines=$(wc -l <"$work/out") widest=$(awk '{ if (length > w) w = length } END { print w + 0 }' "$work/out")
    [ "$code" -eq 0 ] && [ -z "$err" ] && [[ "$out" == "Usage: mnemox [--help | --version]"* ]] ||
        fail "--help ($display): status $code, printed '$out', error '$err'"
    [ "$lines" -le 24 ] && [ "$widest" -le 80 ] || fail "--help is $lines lines of up to $widest columns, more than a screen"
    grep -q -- "--version" <<<"$out" || fail "--help does not name --version"
done

# Anything else is refused, a display or not, without a window: a message and status 2.
# argument | the message's first line
while IFS='|' read -r arg message; do
    start "$arg" :: DISPLAY="$dead_x"
    [ "$code" -eq 2 ] || fail "'$arg': status $code, expected 2"
    [ -z "$out" ] || fail "'$arg': printed on standard output: $out"
    [ "$err" = "$message
Try 'mnemox --help' for more information." ] || fail "'$arg': said
$err"
done <<'CASES'
--bogus|mnemox: unrecognised option '--bogus'
-h|mnemox: unrecognised option '-h'
--|mnemox: unrecognised option '--'
sentences|mnemox: takes no arguments: 'sentences'
-|mnemox: takes no arguments: '-'
CASES
start --help --bogus
[ "$code" -eq 2 ] && [ -z "$out" ] || fail "'--help --bogus': status $code, printed '$out'"

# The game without a display it can reach: one line naming it, status 1.
# variables | the line
while IFS='|' read -r vars message; do
    eval "set -- $vars"
    start :: "$@"
    [ "$code" -eq 1 ] || fail "$vars: status $code, expected 1; said
$err"
    [ "$err" = "$message" ] || fail "$vars: said
---
$err
---
expected
---
$message
---"
    [ -z "$out" ] || fail "$vars: printed on standard output: $out"
done <<CASES
|mnemox: no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set
DISPLAY=$dead_x|mnemox: cannot reach the display it was given (DISPLAY=$dead_x)
WAYLAND_DISPLAY=wayland-dead|mnemox: cannot reach the display it was given (WAYLAND_DISPLAY=wayland-dead)
WAYLAND_DISPLAY=wayland-none|mnemox: cannot reach the display it was given (WAYLAND_DISPLAY=wayland-none)
WAYLAND_DISPLAY=wayland-dead DISPLAY=$dead_x|mnemox: cannot reach the display it was given (WAYLAND_DISPLAY=wayland-dead, DISPLAY=$dead_x)
QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-dead DISPLAY=$dead_x|mnemox: cannot reach the display it was given (WAYLAND_DISPLAY=wayland-dead)
QT_QPA_PLATFORM=xcb DISPLAY=$dead_x|mnemox: cannot reach the display it was given (DISPLAY=$dead_x)
CASES
[ -z "$(ls -A "$runtime" | grep -v '^wayland-dead$')" ] || fail "files left in the runtime directory: $(ls -A "$runtime")"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "--help and --version answer without a display, other arguments are refused with status 2, a display out of reach is one line and status 1"
