# Debian packages the two set-up commands need; sourced by play.sh and test.sh.
# shellcheck shell=bash

MNEMOX_BUILD_PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-private-dev libgl-dev libxcb1-dev qt6-wayland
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
    clang libclang-rt-14-dev
    xvfb xauth xdotool x11-utils x11-xkb-utils imagemagick python3 weston
    desktop-file-utils appstream lintian
    dbus-daemon dbus-bin dbus-x11 at-spi2-core python3-pyatspi
    openbox xinput
)

# What tools/bench.sh needs besides: Xlib and its DAMAGE extension for the measuring programs,
# valgrind for the instruction counts.
MNEMOX_BENCH_PACKAGES=(
    "${MNEMOX_TEST_PACKAGES[@]}"
    libx11-dev libxdamage-dev valgrind
)

# Installs whatever of the given packages is missing, through sudo when not root.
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
            echo "Missing Debian packages cannot be installed without root ($refused); as root, run: apt-get install ${missing[*]}" >&2
            return 1
        fi
        sudo=(sudo)
    fi
    echo "Installing missing Debian packages: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
