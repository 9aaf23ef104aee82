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
cmake --build --preset release --target mnemox
exec build/release/ui/mnemox
