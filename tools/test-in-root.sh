#!/usr/bin/env bash
# Runs the test command, ./tools/test.sh, on a fresh Debian 13 ("trixie", the default) or
# Debian 12 ("bookworm") as a user with sudo runs it there: in a root of that release made with
# debootstrap from Debian's packages, in which a user `mnemox` who may use sudo runs it on a copy
# of this checkout (its commits, and the files of the working tree as they are now).
#
#   ./tools/test-in-root.sh [trixie | bookworm]
#
# Needs root, or a user whom sudo lets install Debian packages (it installs debootstrap when
# missing, as the README's commands install what they need). The root lives in a folder under
# /var/tmp for as long as the run, in a mount and process namespace of its own: when the run ends,
# however it ends, every process in it has ended, nothing of it is mounted, and the folder is
# removed. What the test command prints is this command's output.
set -uo pipefail
cd "$(dirname "$0")/.."
here=$PWD
release=${1:-trixie}
case "$release" in
    trixie) name="Debian 13" ;;
    bookworm) name="Debian 12" ;;
    *)
        echo "usage: $0 [trixie | bookworm]" >&2
        exit 2
        ;;
esac
. tools/packages.sh

if [ "$(id -u)" -ne 0 ]; then
    mnemox_ensure_packages debootstrap || exit 1
    if ! sudo -n true 2>/dev/null && ! { [ -t 0 ] && sudo -v; }; then
        echo "The $name root is made as root: run this as root, or as a user whom sudo allows." >&2
        exit 1
    fi
    exec sudo -n "$here/tools/test-in-root.sh" "$release"
fi
mnemox_ensure_packages debootstrap util-linux git || exit 1

mirror=$(mnemox_debian_mirror)

work=$(mktemp -d "/var/tmp/mnemox-$release.XXXXXX") || exit 1
root=$work/root
runner=
cleanup() {
    # The run's namespace first: its end ends every process in it and every mount of it.
    if [ -n "$runner" ] && kill -0 "$runner" 2>/dev/null; then
        kill -TERM "$runner" 2>/dev/null
        wait "$runner" 2>/dev/null
    fi
    # Nothing is mounted there outside the namespace that has ended; never cross into a mount.
    if findmnt -rn -o TARGET | grep -qF "$root"; then
        echo "left $work in place: something is still mounted in it" >&2
    else
        rm -rf --one-file-system "$work"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "=== $name root: debootstrap $release from $mirror ==="
if ! debootstrap --variant=minbase --include=sudo,ca-certificates,git,passwd "$release" "$root" "$mirror" \
        >"$work/debootstrap.log" 2>&1; then
    tail -n 20 "$work/debootstrap.log" >&2
    echo "debootstrap failed; its log was $work/debootstrap.log" >&2
    exit 1
fi
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
echo 'APT::Install-Recommends "false";' >"$root/etc/apt/apt.conf.d/90mnemox-no-recommends"

# The user, with sudo as a Debian installer gives it (no password asked: nobody is at the
# terminal), and the checkout: a clone of its commits with the working tree's files over it.
chroot "$root" useradd --create-home --shell /bin/bash --groups sudo mnemox || exit 1
echo "mnemox ALL=(ALL:ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/mnemox"
chmod 0440 "$root/etc/sudoers.d/mnemox"
tree=$root/home/mnemox/mnemox
if git -C "$here" rev-parse --git-dir >/dev/null 2>&1 || git -c safe.directory='*' -C "$here" rev-parse --git-dir >/dev/null 2>&1; then
    git -c safe.directory='*' clone --quiet --no-hardlinks "$here" "$tree" || exit 1
    git -c safe.directory='*' -C "$here" ls-files -co --exclude-standard -z |
        (cd "$here" && tar --null -T - -cf -) | tar -C "$tree" -xf - || exit 1
else
    mkdir -p "$tree" && (cd "$here" && tar --exclude=./build -cf - .) | tar -C "$tree" -xf - || exit 1
fi
chroot "$root" chown -R mnemox:mnemox /home/mnemox/mnemox || exit 1

# The run, in namespaces of its own: the root's /proc, /sys, /dev and a fresh /tmp, /run and
# /dev/shm are mounted in a mount namespace that ends with it, and every process started in it is
# in a PID namespace whose end ends them all.
echo "=== $name root: ./tools/test.sh as the user mnemox (with sudo) ==="
unshare --mount --propagation private --pid --fork --kill-child -- bash -c '
    root=$1
    mount -t proc proc "$root/proc" &&
    mount --rbind /sys "$root/sys" && mount --make-rslave "$root/sys" &&
    mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev" &&
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm" &&
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp" &&
    mount -t tmpfs -o mode=0755 tmpfs "$root/run" || exit 1
    mkdir -p "$root/run/lock" "$root/run/user" && chmod 1777 "$root/run/lock"
    exec chroot "$root" /bin/su - mnemox -c "cd ~/mnemox && ./tools/test.sh"
' "mnemox-$release" "$root" &
runner=$!
wait "$runner"
status=$?
runner=
if [ "$status" -eq 0 ]; then
    echo "=== $name: passed ==="
else
    echo "=== $name: FAILED (exit code $status) ==="
fi
exit "$status"
