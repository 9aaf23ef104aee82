#!/usr/bin/env bash
# Writes the README's pictures from a real game: the end-to-end test (tests/e2e/play_game.py)
# installs the release build, plays it on Xvfb and keeps screenshots of its steps; the one of
# the start becomes docs/main-window.png and the one of the first recall prompt docs/recall.png,
# each cut to the main window's client area. Run it whenever the windows change.
#
#   tools/screenshots.sh --check SHOTS   compares docs/main-window.png with the start of a game
#                                        already played into SHOTS (the test command does this)
set -euo pipefail
cd "$(dirname "$0")/.."

# The 640 x 480 screen shows the client area below the 20 pixels of the window's caption.
cut_client_area() { convert "$1" -crop 640x460+0+20 +repage -strip "$2"; }

if [ "${1:-}" = --check ]; then
    shots=$2
    now=$(mktemp --suffix=.png)
    trap 'rm -f "$now"' EXIT
    cut_client_area "$shots/01-start.png" "$now"
    # The main window at the start is the same on every run: its layout and its colours to the
    # pixel, its captions but for the glyphs' rasterisation, which differs between two versions
    # of a font (tools/compare_window_picture.py says how it still finds a moved or missing
    # control, a changed colour or caption). The recall's picture depends on the shuffle and is
    # not compared.
    if ! differences=$(python3 tools/compare_window_picture.py docs/main-window.png "$now"); then
        echo "docs/main-window.png is not the main window as the program draws it now:" >&2
        sed 's/^/  /' <<<"$differences" >&2
        echo "run tools/screenshots.sh and commit the pictures" >&2
        exit 1
    fi
    echo "docs/main-window.png is current"
    exit 0
fi

. tools/packages.sh
mnemox_ensure_packages "${MNEMOX_TEST_PACKAGES[@]}" >&2

cmake --preset release >/dev/null
cmake --build --preset release >&2
work=build/screenshots
python3 tests/e2e/play_game.py --cmake cmake --build build/release --work "$work" >/dev/null ||
    { echo "the game could not be played; see $work" >&2; exit 1; }
mkdir -p docs
for shot in 01-start:main-window 05-recall:recall; do
    cut_client_area "$work/shots/${shot%%:*}.png" "docs/${shot#*:}.png"
    echo "docs/${shot#*:}.png"
done
