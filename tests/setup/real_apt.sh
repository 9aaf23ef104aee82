#!/usr/bin/env bash
# The set-up commands with the machine's real apt, as root, or through sudo -n as a user whom
# sudo lets do anything without a password (skipped otherwise):
# - a user the test creates, without sudo, runs play.sh from a folder whose path has a blank and
#   accented letters, and is told a command for root; root runs it as it stands, and it works;
# - while another program holds apt's locks for a few seconds, as unattended-upgrades or a
#   desktop's software centre may, the scripts say that they wait, wait, and then install.
# Nothing on the machine changes: the one package reported missing (by a dpkg-query in front of
# the real one) is installed already and manually, and the install does not upgrade it.
#
#   real_apt.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1 work=$2
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null && sudo -n true 2>/dev/null ||
        { echo "skipped: needs root, or sudo without a password, to create a user and to run apt-get"; exit 77; }
    rm -rf "$work" && mkdir -p "$work" || exit 1
    exec sudo -n "$(realpath "$0")" "$(realpath "$source_dir")" "$(realpath "$work")"
fi
rm -rf "$work" && mkdir -p "$work" || exit 1
# Another run of the test suite on the machine runs this test one at a time with this one: its
# lock holder would otherwise be the one this run's scripts name. (A lock on apt's folder, which
# apt itself does not take this way, and which leaves nothing behind.)
exec 8</var/lib/apt && flock 8 || { echo "FAILED: /var/lib/apt could not be locked"; exit 1; }

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# One of play.sh's packages that is installed and marked as installed by hand, so that
# installing it again changes nothing.
# shellcheck source=../../tools/packages.sh
. "$source_dir/tools/packages.sh"
missing=$(apt-mark showmanual | grep -Fx -m1 -f <(printf '%s\n' "${MNEMOX_BUILD_PACKAGES[@]}"))
[ -n "$missing" ] || { echo "skipped: none of play.sh's packages is marked as installed by hand"; exit 77; }

user=mnemox-setup-$$
tree=$(mktemp -d "/tmp/my games, mnémox.XXXXXX") || exit 1
holder=
cleanup() {
    [ -n "$holder" ] && kill "$holder" 2>/dev/null
    userdel "$user" 2>/dev/null
    rm -rf "$tree"
    # Run through sudo, the work folder is given back to the user who runs the tests.
    [ -n "${SUDO_UID:-}" ] && chown -R "$SUDO_UID:$SUDO_GID" "$work"
}
trap cleanup EXIT
# Should the test be killed, the user and the tree go all the same (the lock holder is the
# test's own child, which ends with it).
setsid -f "$source_dir/tests/setup/after_exit.sh" $$ "$(sed -n 's/^.*) [^ ]* \([^ ]* \)\{18\}\([0-9]*\) .*$/\2/p' /proc/$$/stat)" \
    bash -c 'userdel "$1"; rm -rf "$2"' _ "$user" "$tree"

# The user's copy of the set-up scripts, and the dpkg-query that reports the one package missing.
mkdir -p "$tree/tools" "$tree/bin" "$tree/home" &&
    cp "$source_dir/tools/play.sh" "$source_dir/tools/packages.sh" "$source_dir/tools/build-desktop-entry.sh" "$tree/tools/" || exit 1
cat >"$tree/bin/dpkg-query" <<STUB
#!/bin/sh
for arg; do [ "\$arg" = "$missing" ] && exit 1; done
exec /usr/bin/dpkg-query "\$@"
STUB
chmod 755 "$tree" "$tree/bin/dpkg-query"
useradd --home-dir "$tree/home" --no-create-home --shell /bin/bash "$user" || exit 1
chown -R "$user:" "$tree/tools" "$tree/home"
path=$tree/bin:/usr/sbin:/usr/bin:/sbin:/bin

# The user without sudo: one line, with the commands for root.
out=$(runuser -u "$user" -- env -i PATH="$path" HOME="$tree/home" DISPLAY=:99 "$tree/tools/play.sh" </dev/null 2>&1)
code=$?
[ "$code" -eq 1 ] || fail "the user: exit code $code, expected 1; printed $out"
[ "$(wc -l <<<"$out")" -eq 1 ] || fail "the user was told more than one line:
$out"
advice=${out#*as root, run: }
[ "$advice" = "apt-get update && apt-get install -y --no-install-recommends --no-upgrade $missing" ] ||
    fail "the user was told '$out'"

# Root follows the advice.
if ! out=$(cd "$work" && env PATH="$path" bash -c "$advice" </dev/null 2>&1); then
    fail "the advice '$advice' failed as root:
$(tail -n 20 <<<"$out")"
fi

# Another program holds apt's locks for a few seconds: the scripts wait, say so, then install.
hold=4
coproc HOLD { exec python3 -c '
import fcntl, os, sys, time
locks = [os.open(p, os.O_RDWR | os.O_CREAT, 0o640) for p in sys.argv[2:]]
for fd in locks:
    fcntl.lockf(fd, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(float(sys.argv[1]))
' "$hold" /var/lib/dpkg/lock-frontend /var/lib/apt/lists/lock; }
holder=$HOLD_PID
read -r -t 60 held <&"${HOLD[0]}"
[ "$held" = held ] || { echo "FAILED: the locks could not be taken"; exit 1; }
started=$SECONDS
out=$(cd "$tree" && PATH="$path" bash -c '. tools/packages.sh && mnemox_ensure_packages "$1"' _ "$missing" </dev/null 2>&1)
code=$?
waited=$((SECONDS - started))
[ "$code" -eq 0 ] || fail "with apt's locks held: exit code $code; printed
$out"
grep -q "^  waiting for another program that installs packages to finish: /var/lib/apt/lists/lock is held by process $holder (python3)\.\.\.$" <<<"$out" ||
    fail "with apt's locks held, it did not say that it waits:
$out"
[ "$waited" -ge $((hold - 1)) ] || fail "with apt's locks held for $hold s, it was done after $waited s"
[ "$(wc -l <<<"$out")" -le 4 ] || fail "printed more than one line a step:
$out"
if grep -q "debconf: unable to initialize frontend" "$tree/build/apt-get.log"; then
    fail "debconf had no frontend: $(grep debconf "$tree/build/apt-get.log")"
fi
wait "$holder" 2>/dev/null
holder=

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "a user without sudo is told commands that work as root; while apt's locks are held the scripts wait ($waited s) and say so"
