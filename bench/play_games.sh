#!/usr/bin/env bash
# Plays whole games of Mnemox on the X display $DISPLAY through real input (xdotool), as a
# player would: four sentences, "Go", four answers, the score dialog's Ok. Each game shows five
# flashes: "Shuffling Words" and a verdict after each answer. The program must already be up,
# its main window at its designed place on a 640 x 480 screen.
#
#   bench/play_games.sh GAMES
set -euo pipefail
games=${1:-4}
flash=1.7 # a flash's 1.2 s and a margin, so that no input falls on it

# Centres of the rows' "Click Me" buttons and of "Go", on the screen (client area at 0, 20).
buttons=("175 79" "243 159" "371 239" "535 327")
sentences=("the first sentence has six words" "a second sentence of six words"
    "now the third one follows here" "and the fourth closes the game")

for ((g = 0; g < games; ++g)); do
    for row in 0 1 2 3; do
        read -r x y <<<"${buttons[$row]}"
        xdotool mousemove "$x" "$y" click 1
        sleep 0.1
        xdotool type --delay 2 "${sentences[$row]}"
    done
    xdotool mousemove 260 379 click 1 # "Go": the shuffle's flash, then the answer box has the focus
    sleep "$flash"
    for answer in 0 1 2 3; do
        xdotool type --delay 2 "${sentences[$answer]}"
        xdotool key Return
        sleep "$flash"
    done
    xdotool key Return # the score dialog's Ok: back to sentence entry
    sleep 0.3
done
