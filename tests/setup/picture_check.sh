#!/usr/bin/env bash
# The check of the README's picture (tools/screenshots.sh --check) fed screenshots that are not
# the window the picture shows, each made from docs/main-window.png with ImageMagick: it must
# refuse every one of them, for the reason given, and accept the picture itself and the same
# window drawn with Debian 13's fonts (tests/setup/data/main-window-debian13.png, taken from a
# run of e2e.play_game_640x480 there), whose glyphs differ from Debian 12's.
#
#   picture_check.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1 work=$2
rm -rf "$work" && mkdir -p "$work" || exit 1
picture=$source_dir/docs/main-window.png

failures=0 cases=0
# check NAME WANT PICTURE [OPERATION...]: the check is fed PICTURE, made over by ImageMagick's
# operations when there are any; WANT is "pass", or the words its refusal must say.
check() {
    local name=$1 want=$2 window=$3 shots=$work/case-$cases code out
    shift 3
    cases=$((cases + 1))
    mkdir -p "$shots"
    if [ $# -gt 0 ]; then
        convert "$window" "$@" "$shots/window.png" || { echo "FAILED: $name: ImageMagick could not make the picture"; failures=$((failures + 1)); return; }
        window=$shots/window.png
    fi
    # The screenshot as play_game.py takes it: the client area below the frame's 20-pixel caption.
    convert -size 640x480 xc:black "$window" -geometry +0+20 -composite "$shots/01-start.png" || exit 1
    out=$("$source_dir/tools/screenshots.sh" --check "$shots" 2>&1)
    code=$?
    if [ "$want" = pass ] && [ "$code" -eq 0 ]; then
        echo "$name: accepted"
        return
    elif [ "$want" = pass ]; then
        echo "FAILED: $name: refused (exit code $code):"
    elif [ "$code" -eq 0 ]; then
        echo "FAILED: $name: accepted"
    elif ! grep -qF -- "$want" <<<"$out"; then
        echo "FAILED: $name: refused (exit code $code), but not because of \"$want\":"
    else
        echo "$name: refused: $(grep -F -m1 -- "$want" <<<"$out" | sed 's/^ *//')"
        return
    fi
    echo "$out"
    failures=$((failures + 1))
}

check "the README's picture itself" pass "$picture"
check "the window drawn with Debian 13's fonts" pass "$source_dir/tests/setup/data/main-window-debian13.png"
check '"Help" moved 3 pixels to the right' "pixels outside the captions differ" "$picture" \
    -fill '#808080' -draw 'rectangle 508,46 596,78' \( "$picture" -crop 89x33+508+46 +repage \) -geometry +511+46 -composite
check "row 2's button moved 1 pixel down" "pixels outside the captions differ" "$picture" \
    -fill '#808080' -draw 'rectangle 174,123 312,155' \( "$picture" -crop 139x33+174+123 +repage \) -geometry +174+124 -composite
check "row 3's button missing" "pixels outside the captions differ" "$picture" -fill '#808080' -draw 'rectangle 302,203 440,235'
check "the arrow missing" "pixels outside the captions differ" "$picture" -fill '#808080' -draw 'rectangle 448,30 504,80'
check "the notice's green a shade lighter" "pixels outside the captions differ" "$picture" -fill '#008800' -opaque '#008000'
check "the banner's letters white" "ink of colour" "$picture" -fill white -opaque yellow
check "row 3's caption missing" "no caption" "$picture" -fill '#C0C0C0' -draw 'rectangle 345,212 398,226'
check 'row 1 "Click Mc"' "not the same shape" "$picture" \
    -fill '#C0C0C0' -draw 'rectangle 194,53 201,65' \( "$picture" -crop 5x9+166+55 +repage \) -geometry +195+55 -composite
check "the banner's caption moved 2 pixels to the right" "not the same shape" "$picture" \
    -fill '#0000FF' -draw 'rectangle 120,293 416,306' \( "$picture" -crop 297x14+120+293 +repage \) -geometry +122+293 -composite
check "the line under row 1 a dash shorter" "the ink spans" "$picture" -fill '#808080' -draw 'rectangle 595,84 602,92'

[ "$failures" -eq 0 ] || { echo "$failures of $cases cases failed"; exit 1; }
echo "the picture check accepts the window with either release's fonts and refuses $((cases - 2)) changes"
