#!/usr/bin/env bash
# The set-up commands as a user who is not root, on a machine that lacks packages: with sudo
# missing or refusing they stop with one plain line naming the command for root; with sudo
# allowed they install through it; with no graphical session play.sh stops before anything else,
# and with one it builds the program alone.
#
#   without_root.sh SOURCE_DIR WORK_DIR
#
# The machine is faked on PATH: `id` says uid 1000, `dpkg-query` finds no package installed,
# `sudo` is absent or one of the stubs below, and only the few commands the scripts need before
# they install anything are there at all, so that going further shows as "command not found".
set -uo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# A PATH with the given sudo stub (or none).
make_path() { # name sudo-body
    local name=$1 dir=$work/$1/bin
    mkdir -p "$dir"
    for tool in bash env dirname cat; do
        ln -s "$(command -v "$tool")" "$dir/$tool"
    done
    stub() { # name body
        printf '#!/bin/sh\necho "%s $*" >>"%s"\n%s\n' "$1" "$work/$name/calls" "$2" >"$dir/$1"
        chmod +x "$dir/$1"
    }
    stub id 'case "$1" in -u) echo 1000 ;; *) echo "uid=1000(player) gid=1000(player)" ;; esac'
    stub dpkg-query 'exit 1'
    stub grep 'exit 1'
    stub apt-get 'exit 0'
    [ -n "$2" ] && stub sudo "$2"
    echo "$dir"
}

# Build and test packages as the scripts name them.
# shellcheck source=../../tools/packages.sh
. "$source_dir/tools/packages.sh"
build="${MNEMOX_BUILD_PACKAGES[*]}"
tests="${MNEMOX_TEST_PACKAGES[*]}"

password='echo "sudo: a password is required" >&2; exit 1'
not_sudoer='echo "player is not in the sudoers file." >&2; exit 1'

# case | sudo stub | script | packages the message must name
while IFS='|' read -r name sudo script packages; do
    [ -z "$name" ] && continue
    dir=$(make_path "$name" "${!sudo:-}")
    out=$(cd "$work" && PATH=$dir DISPLAY=:99 "$source_dir/tools/$script" </dev/null 2>&1)
    code=$?
    reason="sudo did not allow it"
    [ "$sudo" = none ] && reason="sudo is not installed"
    expected="Missing Debian packages cannot be installed without root ($reason); as root, run: apt-get install ${!packages}"
    [ "$code" -eq 1 ] || fail "$name: exit code $code, expected 1"
    [ "$out" = "$expected" ] || fail "$name: printed
---
$out
---
expected the one line
---
$expected
---"
    if grep -q apt-get "$work/$name/calls" 2>/dev/null; then
        fail "$name: apt-get was run: $(cat "$work/$name/calls")"
    fi
done <<'CASES'
play-no-sudo|none|play.sh|build
play-password|password|play.sh|build
play-not-sudoer|not_sudoer|play.sh|build
test-no-sudo|none|test.sh|tests
test-password|password|test.sh|tests
CASES

# sudo allowed without a password: apt-get runs through it, for the missing packages only.
dir=$(make_path allowed 'case "$1" in -n) exit 0 ;; esac; exec "$@"')
out=$(PATH=$dir bash -c '. "$1/tools/packages.sh" && mnemox_ensure_packages alpha beta' _ "$source_dir" </dev/null 2>&1)
code=$?
calls=$(cat "$work/allowed/calls")
[ "$code" -eq 0 ] || fail "allowed: exit code $code, output: $out"
case "$calls" in
    *"sudo apt-get install -y -qq --no-install-recommends alpha beta"*"apt-get install -y -qq --no-install-recommends alpha beta"*) ;;
    *) fail "allowed: apt-get install was not run through sudo; calls:
$calls" ;;
esac

# No graphical session: one line and exit code 1, before any package is looked at.
dir=$(make_path nodisplay none)
out=$(cd "$work" && PATH=$dir env -u DISPLAY -u WAYLAND_DISPLAY "$source_dir/tools/play.sh" </dev/null 2>&1)
code=$?
expected="Mnemox needs a graphical session: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set."
[ "$code" -eq 1 ] || fail "no display: exit code $code, expected 1"
[ "$out" = "$expected" ] || fail "no display: printed
$out"
[ -e "$work/nodisplay/calls" ] && fail "no display: went on to run $(cat "$work/nodisplay/calls")"

# Everything installed and a display there: play.sh configures without the tests, builds the
# program's target alone and starts the program it built. It runs from a copy of tools/ whose
# build folder holds a stand-in for the program.
dir=$(make_path build none)
printf '#!/bin/sh\necho "dpkg-query $*" >>"%s"\necho "install ok installed"\n' "$work/build/calls" >"$dir/dpkg-query"
ln -sf "$(command -v grep)" "$dir/grep"
printf '#!/bin/sh\necho "cmake $*" >>"%s"\n' "$work/build/calls" >"$dir/cmake"
chmod +x "$dir/cmake"
tree=$work/build/tree
mkdir -p "$tree/tools" "$tree/build/release/ui"
cp "$source_dir/tools/play.sh" "$source_dir/tools/packages.sh" "$tree/tools/"
printf '#!/bin/sh\necho "the program $*" >>"%s"\n' "$work/build/calls" >"$tree/build/release/ui/mnemox"
chmod +x "$tree/build/release/ui/mnemox"
out=$(PATH=$dir DISPLAY=:99 "$tree/tools/play.sh" </dev/null 2>&1)
code=$?
[ "$code" -eq 0 ] || fail "build: exit code $code; output: $out"
steps=$(grep -v '^dpkg-query' "$work/build/calls")
expected="cmake --preset release -DMNEMOX_BUILD_TESTS=OFF
cmake --build --preset release --target mnemox
the program "
[ "$steps" = "$expected" ] || fail "build: play.sh ran
---
$steps
---
expected
---
$expected
---"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "the set-up scripts stop plainly without root, install through sudo when it allows; play.sh refuses without a display and builds the program alone"
