#!/usr/bin/env bash
# The set-up commands as a user who is not root, on a machine that lacks packages: with sudo
# missing or refusing they stop with one plain line naming the command for root, which is the
# very command they run themselves; with sudo allowed they install through it, apt-get in the
# non-interactive frontend although sudo resets the environment, its output in a log; with no
# graphical session play.sh stops before anything else, and with one it builds the program alone.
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
    for tool in bash env dirname cat mkdir tail sed sleep; do
        ln -s "$(command -v "$tool")" "$dir/$tool"
    done
    stub() { # name body
        printf '#!/bin/sh\necho "%s $*" >>"%s"\n%s\n' "$1" "$work/$name/calls" "$2" >"$dir/$1"
        chmod +x "$dir/$1"
    }
    stub id 'case "$1" in -u) echo 1000 ;; *) echo "uid=1000(player) gid=1000(player)" ;; esac'
    stub dpkg-query 'exit 1'
    stub grep 'exit 1'
    stub apt-get 'echo "DEBIAN_FRONTEND=$DEBIAN_FRONTEND apt-get $*" >>"'"$work/$name"'/apt"; exit 0'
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
    expected="Missing Debian packages cannot be installed without root ($reason); as root, run: apt-get update && apt-get install -y --no-install-recommends --no-upgrade ${!packages}"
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

# sudo allowed without a password: apt-get runs through it, for the missing packages only, in
# the non-interactive frontend. The stub resets the environment as Debian's sudo does (env_reset),
# keeping only what its command line sets.
dir=$(make_path allowed 'case "$1" in -n) exit 0 ;; esac; exec env -i PATH="$PATH" "$@"')
mkdir -p "$work/allowed/tree"
out=$(cd "$work/allowed/tree" && DEBIAN_FRONTEND=readline PATH=$dir bash -c '. "$1/tools/packages.sh" && mnemox_ensure_packages alpha beta' _ "$source_dir" </dev/null 2>&1)
code=$?
[ "$code" -eq 0 ] || fail "allowed: exit code $code, output: $out"
ran=$(cat "$work/allowed/apt")
expected_apt="DEBIAN_FRONTEND=noninteractive apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends --no-upgrade alpha beta"
[ "$ran" = "$expected_apt" ] || fail "allowed: apt-get ran as
---
$ran
---
expected
---
$expected_apt
---"
grep -q "^sudo " "$work/allowed/calls" || fail "allowed: nothing went through sudo"
expected_out="Installing missing Debian packages: alpha beta
  Updating the package lists...
  Installing 2 packages and what they need..."
[ "$out" = "$expected_out" ] || fail "allowed: printed
$out"
grep -q '^\$ sudo DEBIAN_FRONTEND=noninteractive apt-get update$' "$work/allowed/tree/build/apt-get.log" ||
    fail "allowed: build/apt-get.log does not hold the steps: $(cat "$work/allowed/tree/build/apt-get.log")"

# apt-get failing: the output names the log, which holds apt's own words, and the install stops.
dir=$(make_path failing none)
sed -i 's/echo 1000/echo 0/' "$dir/id"
printf '#!/bin/sh\necho "E: Unable to locate package alpha"\nexit 100\n' >"$dir/apt-get"
mkdir -p "$work/failing/tree"
out=$(cd "$work/failing/tree" && PATH=$dir bash -c '. "$1/tools/packages.sh" && mnemox_ensure_packages alpha' _ "$source_dir" </dev/null 2>&1)
code=$?
log=$work/failing/tree/build/apt-get.log
[ "$code" -eq 1 ] || fail "failing: exit code $code, expected 1"
grep -qF "apt-get update failed (exit code 100); its output is in $log:" <<<"$out" ||
    fail "failing: printed
$out"
grep -q "^E: Unable to locate package alpha$" "$log" || fail "failing: the log does not hold apt's words"

# What a user without sudo is told to run as root is what the scripts run: the line from the case
# above, run by a root shell, calls apt-get the same way (but for the frontend, which a root at a
# terminal may keep).
advice=$(cd "$work" && PATH=$(make_path advice none) DISPLAY=:99 "$source_dir/tools/play.sh" </dev/null 2>&1)
advice=${advice#*as root, run: }
dir=$(make_path root-shell none)
PATH=$dir bash -c "$advice" </dev/null >/dev/null 2>&1 || fail "the advice '$advice' failed in a shell"
dir=$(make_path as-root none)
sed -i 's/echo 1000/echo 0/' "$dir/id"
mkdir -p "$work/as-root/tree"
(cd "$work/as-root/tree" && PATH=$dir bash -c '. "$1/tools/packages.sh" && mnemox_ensure_packages "${MNEMOX_BUILD_PACKAGES[@]}"' _ "$source_dir" </dev/null >/dev/null 2>&1) ||
    fail "as root: mnemox_ensure_packages failed"
advised=$(sed 's/^DEBIAN_FRONTEND=[a-z]* //' "$work/root-shell/apt")
ran=$(sed 's/^DEBIAN_FRONTEND=[a-z]* //' "$work/as-root/apt")
[ -n "$ran" ] && [ "$advised" = "$ran" ] || fail "the advice runs
---
$advised
---
but the scripts run, as root,
---
$ran
---"
grep -q "^DEBIAN_FRONTEND=noninteractive apt-get install" "$work/as-root/apt" || fail "as root: apt-get install ran as $(cat "$work/as-root/apt")"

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
cp "$source_dir/tools/play.sh" "$source_dir/tools/packages.sh" "$source_dir/tools/build-desktop-entry.sh" "$tree/tools/"
printf '#!/bin/sh\necho "the program $*" >>"%s"\n' "$work/build/calls" >"$tree/build/release/ui/mnemox"
chmod +x "$tree/build/release/ui/mnemox"
out=$(PATH=$dir DISPLAY=:99 "$tree/tools/play.sh" </dev/null 2>&1)
code=$?
[ "$code" -eq 0 ] || fail "build: exit code $code; output: $out"
steps=$(grep -v '^dpkg-query' "$work/build/calls")
expected="cmake --preset release -DMNEMOX_BUILD_TESTS=OFF
cmake --build --preset release --target mnemox mnemox_icons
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
