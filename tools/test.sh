#!/usr/bin/env bash
# Builds and runs the whole test suite twice: the release build, then the
# AddressSanitizer + UndefinedBehaviorSanitizer build; then the unit and window
# tests of a build on Qt's public API alone (docs/qt-private-api.md); then builds
# the libFuzzer targets with clang and runs each for a bounded number of inputs.
# Fails if any stage fails.
set -uo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
mnemox_ensure_packages "${MNEMOX_TEST_PACKAGES[@]}" || exit 1

# As many tests at once as the machine has processors for, up to eight: each end-to-end test runs
# a display server, often a desktop, and the game.
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
[ "$jobs" -lt 1 ] && jobs=1

status=0
for preset in release asan public-qt fuzz; do
    echo "=== ${preset} build ==="
    # The fuzz build has its own tests (bounded fuzz runs), not the suite.
    tests=ON
    [ "$preset" = fuzz ] && tests=OFF
    if cmake --preset "$preset" -DMNEMOX_BUILD_TESTS="$tests" >/dev/null &&
       cmake --build --preset "$preset" &&
       ctest --preset "$preset" --parallel "$jobs"; then
        echo "=== ${preset}: passed ==="
    else
        echo "=== ${preset}: FAILED ==="
        status=1
    fi
done
exit $status
