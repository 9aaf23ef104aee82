#!/usr/bin/env bash
# Builds Mnemox (release, the program alone) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Mnemox needs a graphical session: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set." >&2
    exit 1
fi
. tools/packages.sh
mnemox_ensure_packages "${MNEMOX_BUILD_PACKAGES[@]}"

cmake --preset release -DMNEMOX_BUILD_TESTS=OFF >/dev/null
cmake --build --preset release --target mnemox mnemox_icons

# While the game runs, this build has the desktop entry an installed game has (its name and icon
# in GNOME's and Plasma's window lists); it is removed when the game ends.
user_entry=$(tools/build-desktop-entry.sh build/release)
unregister_build() {
    if [ -n "$user_entry" ]; then
        rm -f "$user_entry"
    fi
}
trap unregister_build EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
status=0
build/release/ui/mnemox || status=$?
exit "$status"
