#!/usr/bin/env bash
# Builds and runs the whole test suite twice: the release build, then the
# AddressSanitizer + UndefinedBehaviorSanitizer build. Fails if either fails.
set -uo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
mnemox_ensure_packages "${MNEMOX_TEST_PACKAGES[@]}" || exit 1

status=0
for preset in release asan; do
    echo "=== ${preset} build ==="
    if cmake --preset "$preset" -DMNEMOX_BUILD_TESTS=ON >/dev/null &&
       cmake --build --preset "$preset" &&
       ctest --preset "$preset"; then
        echo "=== ${preset}: passed ==="
    else
        echo "=== ${preset}: FAILED ==="
        status=1
    fi
done
exit $status
