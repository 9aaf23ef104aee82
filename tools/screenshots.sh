#!/usr/bin/env bash
# Writes the README's pictures from a real game: the end-to-end test (tests/e2e/play_game.py)
# installs the release build, plays it on Xvfb and keeps screenshots of its steps; the one of
# the start becomes docs/main-window.png and the one of the first recall prompt docs/recall.png,
# each cut to the main window's client area. Run it whenever the windows change.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
mnemox_ensure_packages "${MNEMOX_TEST_PACKAGES[@]}" >&2

cmake --preset release >/dev/null
cmake --build --preset release >&2
work=build/screenshots
python3 tests/e2e/play_game.py --cmake cmake --build build/release --work "$work" >/dev/null ||
    { echo "the game could not be played; see $work" >&2; exit 1; }
mkdir -p docs
# The 640 x 480 screen shows the client area below the 20 pixels of the window's caption.
for shot in 01-start:main-window 05-recall:recall; do
    convert "$work/shots/${shot%%:*}.png" -crop 640x460+0+20 +repage -strip "docs/${shot#*:}.png"
    echo "docs/${shot#*:}.png"
done
