# Debian packages the two set-up commands need; sourced by play.sh and test.sh.
# shellcheck shell=bash

# libxkbcommon-dev: Qt's CMake files look for it, and say so each time CMake runs when it is missing.
# libwayland-dev, libwayland-bin, wayland-protocols: the window layer asks a Wayland compositor
# itself for the room a window may take.
MNEMOX_BUILD_PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-private-dev libgl-dev libxcb1-dev libxkbcommon-dev qt6-wayland
    libwayland-dev libwayland-bin wayland-protocols
    fonts-liberation fonts-dejavu-core
)

# What tools/package.sh needs besides: dpkg-shlibdeps and the tools it calls, and git for the
# package's time stamps (those of the last commit).
MNEMOX_PACKAGE_PACKAGES=(
    "${MNEMOX_BUILD_PACKAGES[@]}"
    dpkg-dev file binutils git
)

MNEMOX_TEST_PACKAGES=(
    "${MNEMOX_PACKAGE_PACKAGES[@]}"
    googletest libgtest-dev libgmock-dev
    clang libclang-rt-dev
    xvfb xauth xdotool x11-utils x11-xkb-utils x11-xserver-utils imagemagick python3 weston
    desktop-file-utils appstream lintian fontconfig
    dbus-daemon dbus-bin dbus-x11 at-spi2-core python3-pyatspi
    openbox xinput
    orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng libao4 brltty
    libx11-dev libxdamage-dev xfwm4 metacity sway cage mutter kwin-wayland xwayland passwd
    gnome-shell plasma-workspace plasma-desktop kactivitymanagerd qtwayland5
    wtype grim python3-gi libwayland-dev libwayland-bin plasma-wayland-protocols gdb debootstrap
)

# What tools/bench.sh needs besides: Xlib and its DAMAGE extension for the measuring programs,
# valgrind for the instruction counts.
MNEMOX_BENCH_PACKAGES=(
    "${MNEMOX_TEST_PACKAGES[@]}"
    libx11-dev libxdamage-dev valgrind
)

# Installs whatever of the given packages is missing, through sudo when not root, showing one
# line per step; apt's own output goes to build/apt-get.log, which a failure names. When another
# program holds apt's locks (unattended-upgrades, a desktop's software centre), it waits for them,
# saying so, for up to ten minutes.
mnemox_ensure_packages() {
    local missing=()
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    # The two commands, as they run and as a user without sudo is told to run them: only what is
    # missing, without the packages merely recommended, none already installed upgraded.
    local install=(apt-get install -y --no-install-recommends --no-upgrade "${missing[@]}")
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        # sudo may ask for a password, but only of someone at a terminal.
        local refused=
        if ! command -v sudo >/dev/null 2>&1; then
            refused="sudo is not installed"
        elif ! sudo -n true 2>/dev/null && ! { [ -t 0 ] && sudo -v 2>/dev/null; }; then
            refused="sudo did not allow it"
        fi
        if [ -n "$refused" ]; then
            echo "Missing Debian packages cannot be installed without root ($refused); as root, run: apt-get update && ${install[*]}" >&2
            return 1
        fi
        sudo=(sudo)
    fi
    mkdir -p build
    local log=$PWD/build/apt-get.log
    : >"$log"
    echo "Installing missing Debian packages: ${missing[*]}"
    mnemox_apt_step "Updating the package lists" "$log" "${sudo[@]}" apt-get update &&
        mnemox_apt_step "Installing ${#missing[@]} packages and what they need" "$log" "${sudo[@]}" "${install[@]}"
}

# Runs one apt-get command (with sudo when it is the first word) in the non-interactive frontend,
# its output appended to the log; while apt's locks are held by another program it waits and tries
# again. sudo resets the environment, so the frontend is set on its command line.
mnemox_apt_step() { # what log command...
    local what=$1 log=$2
    shift 2
    local command=("$@")
    if [ "${command[0]}" = sudo ]; then
        command=(sudo DEBIAN_FRONTEND=noninteractive "${command[@]:1}")
    else
        command=(env DEBIAN_FRONTEND=noninteractive "${command[@]}")
    fi
    echo "  ${what}..."
    local waited=0 said='' out
    while :; do
        out=$("${command[@]}" </dev/null 2>&1)
        local status=$?
        printf '$ %s\n%s\n' "${command[*]}" "$out" >>"$log"
        [ "$status" -eq 0 ] && return 0
        local held
        held=$(grep -m1 -o 'Could not get lock .*' <<<"$out")
        if [ -z "$held" ] || [ "$waited" -ge 600 ]; then
            echo "$* failed (exit code $status); its output is in $log:" >&2
            tail -n 5 <<<"$out" >&2
            return 1
        fi
        if [ -z "$said" ]; then
            held=$(sed -E 's/^Could not get lock ([^ ]*)\. It is held by (.*)$/\1 is held by \2/' <<<"$held")
            echo "  waiting for another program that installs packages to finish: $held..."
            said=1
        fi
        sleep 2
        waited=$((waited + 2))
    done
}

# The site of Debian's main archive as the machine's apt sources name it (apt reads them, in
# whichever format they are written), else Debian's own: where a root of any release is made from.
mnemox_debian_mirror() {
    local site
    site=$(apt-get indextargets --format '$(ORIGIN) $(COMPONENT) $(CODENAME) $(SITE)' 'Identifier: Packages' 2>/dev/null |
        awk '$1 == "Debian" && $2 == "main" && $3 !~ /-security$/ { print $4; exit }')
    echo "${site:-http://deb.debian.org/debian}"
}
