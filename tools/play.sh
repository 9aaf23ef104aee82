#!/usr/bin/env bash
# Builds Mnemox (release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
mnemox_ensure_packages "${MNEMOX_BUILD_PACKAGES[@]}"

cmake --preset release -DMNEMOX_BUILD_TESTS=OFF >/dev/null
cmake --build --preset release
if [ ! -x build/release/ui/mnemox ]; then
    echo "Built, but there is no game to start yet." >&2
    exit 1
fi
exec build/release/ui/mnemox
