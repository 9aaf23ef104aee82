#!/usr/bin/env bash
# The package installed as a player installs it, on a fresh Debian of the build machine's own
# release: a minimal root (debootstrap's minbase) of the machine's codename, from the Debian
# mirror that the machine's apt sources name, where `apt install ./mnemox_*.deb` must fetch what
# it needs; there the installed game answers --version and shows its main window on an X server
# (an Xvfb of the test's, whose socket is mounted into the root), closes with Alt+F4, and
# `apt purge mnemox` leaves nothing of it.
#
#   check_install_root.sh <folder with the one .deb> <cache folder> <version>
#
# It needs root, or sudo without a password (sudo -n); else it is skipped. The root's first
# build is kept in the cache folder (a tarball, with the packages apt fetched), so that the next
# run only unpacks it. The root lives in a folder of its own under /var/tmp; it is unmounted and
# removed, and every process in it ended, however the test ends: by the test itself, and should
# the test be killed (a timeout), by a guard it starts first, which waits for the test to end.
set -uo pipefail

starttime() { sed -n 's/^.*) [^ ]* \([^ ]* \)\{18\}\([0-9]*\) .*$/\2/p' "/proc/$1/stat" 2>/dev/null; }
# Whether a child runs still (also one under sudo, which the test may not signal).
running() { local state; state=$(sed -n 's/^.*) \(.\) .*$/\1/p' "/proc/$1/stat" 2>/dev/null); [ -n "$state" ] && [ "$state" != Z ]; }

# As root: ends every process whose root is the folder, unmounts what is mounted in it, deepest
# first, and removes it (not crossing into another file system, so never into a mount left).
cleanup_root() {
    local root=$1 pid tries
    # Only ever a root of this test's.
    [[ $root == /var/tmp/mnemox-install-root.?* && $root != */../* ]] || return 1
    [ -d "$root" ] || return 0
    for tries in 1 2 3 4 5 6 7 8 9 10; do
        local found=
        for pid in /proc/[0-9]*; do
            if [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ]; then
                kill -KILL "${pid#/proc/}" 2>/dev/null
                found=1
            fi
        done
        [ -n "$found" ] || break
        sleep 0.5
    done
    mounts() { awk -v root="$root/" 'index($5, root) == 1 { print $5 }' /proc/self/mountinfo | sort -r; }
    for tries in 1 2 3; do
        [ "$tries" -eq 1 ] || sleep 1
        mounts | while read -r mount; do umount "$mount" 2>/dev/null || umount -l "$mount"; done
        [ -z "$(mounts)" ] && break
    done
    if [ -n "$(mounts)" ]; then
        echo "install: still mounted, left in place: $(mounts | tr '\n' ' ')" >&2
        return 1
    fi
    rm -rf --one-file-system "$root"
}

case ${1:-} in
--cleanup) # --cleanup ROOT, as root
    cleanup_root "$2"
    exit
    ;;
--guard) # --guard PID STARTTIME ROOT, as root: waits for the test to end, then cleans up after it
    exec </dev/null >/dev/null 2>&1
    while [ "$(starttime "$2")" = "$3" ]; do sleep 1; done
    cleanup_root "$4"
    exit
    ;;
esac

dir=$1 cache=$2 version=$3
shopt -s nullglob
debs=("$dir"/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "install: expected one .deb in $dir, found ${#debs[@]}" >&2; exit 1; }
deb=${debs[0]}
self=$(realpath "$0")

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo=(sudo -n)
else
    echo "skipped: needs root, or sudo without a password, to build a root and install into it"
    exit 77
fi
debootstrap=$(PATH=$PATH:/usr/sbin:/sbin command -v debootstrap) ||
    { echo "install: debootstrap is not installed (the test packages should name it)" >&2; exit 1; }
for tool in Xvfb xwininfo xdotool; do
    command -v "$tool" >/dev/null || { echo "install: $tool is not installed" >&2; exit 1; }
done

# The machine's release, and the Debian sources apt has for it (its own, its updates', its
# security updates'), as they came: "SITE SUITE".
# shellcheck source=/dev/null
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || { echo "install: /etc/os-release names no codename" >&2; exit 1; }
sources=$(apt-get indextargets --format '$(ORIGIN) $(CODENAME) $(COMPONENT) $(SITE) $(RELEASE)' 'Identifier: Packages' |
              awk -v c="$codename" '$1 == "Debian" && $3 == "main" && ($2 == c || index($2, c "-") == 1) { print $4, $5 }' | sort -u)
mirror=$(awk -v c="$codename" '$2 == c { print $1; exit }' <<<"$sources")
[ -n "$mirror" ] || { echo "install: the machine's apt sources name no Debian mirror for $codename (run apt-get update)" >&2; exit 1; }

# How long to wait for what must come, longer on a busy machine.
read -r load _ </proc/loadavg
scale=$(awk -v l="$load" -v n="$(nproc)" 'BEGIN { s = 1 + l / n; print (s > 4 ? 4 : s) }')
limit() { awk -v s="$scale" -v t="$1" 'BEGIN { printf "%d", s * t }'; }
loadavg() { python3 -c 'import os; print("load average %.2f %.2f %.2f" % os.getloadavg())'; }

mkdir -p "$cache" || exit 1
log=$dir/install-root.log
: >"$log"
root=$("${sudo[@]}" mktemp -d /var/tmp/mnemox-install-root.XXXXXX) || exit 1
"${sudo[@]}" setsid -f bash "$self" --guard $$ "$(starttime $$)" "$root"
xvfb='' game=''
finish() {
    [ -n "$game" ] && "${sudo[@]}" kill -KILL "$(cat "$root/tmp/mnemox.pid" 2>/dev/null)" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    "${sudo[@]}" bash "$self" --cleanup "$root"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
fail() {
    echo "install: FAILED: $*" >&2
    echo "install: the last of $log:" >&2
    tail -n 25 "$log" >&2
    exit 1
}
inroot() { "${sudo[@]}" chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }

# The root: unpacked from the cache, or built and then cached.
tarball=$cache/$codename-minbase.tar.gz
"${sudo[@]}" chmod 755 "$root"
if [ -s "$tarball" ]; then
    echo "install: a fresh $codename root from $tarball"
    "${sudo[@]}" tar -C "$root" --numeric-owner -xzpf - <"$tarball" ||
        { rm -f "$tarball"; fail "the cached root could not be unpacked (removed: the next run builds it anew)"; }
else
    echo "install: building a minimal $codename root from $mirror (debootstrap, once; kept in $cache)"
    "${sudo[@]}" "$debootstrap" --variant=minbase "$codename" "$root" "$mirror" >>"$log" 2>&1 ||
        fail "debootstrap $codename from $mirror"
    "${sudo[@]}" tar -C "$root" --numeric-owner -czf - . >"$tarball.$$" && mv "$tarball.$$" "$tarball" ||
        { rm -f "$tarball.$$"; fail "the root could not be kept in $tarball"; }
fi
# Its sources are the machine's Debian ones for the release; no service starts in it; it resolves
# names as the machine does; packages fetched on an earlier run are used again.
while read -r site suite; do echo "deb $site $suite main"; done <<<"$sources" |
    "${sudo[@]}" tee "$root/etc/apt/sources.list" >/dev/null
printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee "$root/usr/sbin/policy-rc.d" >/dev/null
"${sudo[@]}" chmod 755 "$root/usr/sbin/policy-rc.d"
"${sudo[@]}" cp -L /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$cache/archives"
debs_kept=("$cache"/archives/*.deb)
[ ${#debs_kept[@]} -eq 0 ] || "${sudo[@]}" cp "${debs_kept[@]}" "$root/var/cache/apt/archives/"
"${sudo[@]}" mount -t proc proc "$root/proc" || fail "proc could not be mounted in the root"

# What the root holds before the package, to find what the package leaves behind.
export LC_ALL=C
listing() { "${sudo[@]}" find "$root" -xdev \( -path "$root/var/cache/apt" -o -path "$root/var/lib/apt/lists" -o -path "$root/tmp" \) -prune -o -print | sed "s|^$root||" | sort; }
before=$(listing)

"${sudo[@]}" cp "$deb" "$root/tmp/" || exit 1
name=$(basename "$deb")
echo "install: apt install ./$name in the $codename root"
inroot apt-get update >>"$log" 2>&1 || fail "apt-get update in the root"
inroot sh -c "cd /tmp && apt -o Binary::apt::APT::Keep-Downloaded-Packages=true install -y ./$name" >>"$log" 2>&1 ||
    fail "apt install ./$name"
for kept in "$root"/var/cache/apt/archives/*.deb; do
    [ -e "$cache/archives/$(basename "$kept")" ] || cp "$kept" "$cache/archives/"
done
[ "$(inroot dpkg-query -W -f='${Status}' mnemox)" = "install ok installed" ] || fail "mnemox is not installed after apt install"

out=$(inroot /usr/games/mnemox --version 2>>"$log")
[ "$out" = "mnemox $version" ] || fail "the installed game's --version says '$out', not 'mnemox $version'"

# The game on an X server of the test's own, reached through its socket mounted into the root.
displayfd=$(mktemp)
Xvfb -displayfd 4 -nolisten tcp -screen 0 800x600x24 4>"$displayfd" >>"$log" 2>&1 &
xvfb=$!
for ((i = 0; i < $(limit 30) * 10; i++)); do
    [ -s "$displayfd" ] && break
    kill -0 "$xvfb" 2>/dev/null || { rm -f "$displayfd"; fail "Xvfb did not start"; }
    sleep 0.1
done
display=:$(tr -d '\n' <"$displayfd")
rm -f "$displayfd"
[ "$display" != : ] || fail "Xvfb named no display in $(limit 30) s ($(loadavg))"
"${sudo[@]}" mkdir -p "$root/tmp/.X11-unix" && "${sudo[@]}" mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" ||
    fail "the X server's socket folder could not be mounted in the root"
"${sudo[@]}" chroot "$root" env -i PATH=/usr/games:/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY="$display" \
    sh -c 'echo $$ >/tmp/mnemox.pid && exec /usr/games/mnemox' >"$dir/install-root-game.log" 2>&1 </dev/null &
game=$!
shown=
for ((i = 0; i < $(limit 60) * 4; i++)); do
    # The main window: the top-level window titled "Mnemox" of the program's class.
    window=$(xwininfo -display "$display" -root -children 2>/dev/null |
                 awk '$2 == "\"Mnemox\":" && $3 == "(\"mnemox\"" { print $1; exit }')
    info=$([ -n "$window" ] && xwininfo -display "$display" -id "$window" 2>/dev/null)
    if grep -q "Map State: IsViewable" <<<"$info"; then
        shown=1
        break
    fi
    running "$game" || break
    sleep 0.25
done
if [ -z "$shown" ]; then
    running "$game" && echo "install: the game runs still" >&2 || echo "install: the game has ended" >&2
    echo "install: the game's output: $(cat "$dir/install-root-game.log")" >&2
    echo "install: the X server's windows: $(xwininfo -display "$display" -root -tree 2>&1 | grep -E '^ +0x' | head -n 20)" >&2
    fail "the installed game showed no main window in $(limit 60) s ($(loadavg))"
fi
width=$(awk '/^ *Width:/ { print $2 }' <<<"$info") height=$(awk '/^ *Height:/ { print $2 }' <<<"$info")
[ "$width" -ge 600 ] && [ "$height" -ge 400 ] || fail "the main window is $width x $height"
echo "install: the installed game shows its main window ($width x $height) on $display"
DISPLAY=$display xdotool mousemove --window "$window" 50 50 && DISPLAY=$display xdotool key alt+F4 2>>"$log"
code=
for ((i = 0; i < $(limit 30) * 4; i++)); do
    if ! running "$game"; then
        wait "$game"
        code=$?
        break
    fi
    sleep 0.25
done
[ -n "$code" ] || fail "the installed game did not end on Alt+F4 in $(limit 30) s ($(loadavg))"
game=
[ "$code" -eq 0 ] || fail "the installed game ended with status $code on Alt+F4"
"${sudo[@]}" umount "$root/tmp/.X11-unix" || fail "the X server's socket folder could not be unmounted"
kill "$xvfb" && wait "$xvfb" 2>/dev/null
xvfb=

# Purged, nothing of it is left: not in dpkg's records, none of its files, no folder of its own.
inroot apt purge -y mnemox >>"$log" 2>&1 || fail "apt purge mnemox"
"${sudo[@]}" rm -f "$root/tmp/$name" "$root/tmp/mnemox.pid"
status=$(inroot dpkg-query -W -f='${Status}' mnemox 2>/dev/null)
[ -z "$status" ] || [ "$status" = "unknown ok not-installed" ] || [ "$status" = "purge ok not-installed" ] ||
    fail "after apt purge, dpkg says of mnemox: $status"
own=$(dpkg-deb -c "$deb" | awk '{ print substr($NF, 2) }' | sed 's|/$||' | grep .)
new=$(comm -13 <(echo "$before") <(listing))
left=$({ grep -Fx -f <(echo "$own") <<<"$new"; grep -i mnemox <<<"$new"; } | sort -u |
    while read -r path; do
        # A folder of the package's that a package it needed owns too stays with that one.
        [ -d "$root$path" ] && inroot dpkg-query -S "$path" >/dev/null 2>&1 && continue
        echo "$path"
    done)
[ -z "$left" ] || fail "apt purge left: $left"
echo "install: $name installs on a fresh $codename, its game starts there and shows its window, and apt purge leaves nothing of it"
