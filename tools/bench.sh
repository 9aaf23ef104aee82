#!/usr/bin/env bash
# Measures the release build of the game against a floor (the main window's components as bare
# Qt widgets, bench/Floor.cpp) and against its goals, side by side in one run on an X server of
# its own (Xvfb, no window manager), then prints the table and writes it to bench/RESULTS.md.
#
#   tools/bench.sh            MNEMOX_BENCH_RUNS (default 21) start-ups per program
#
# - start-up: from the start of the process to the first paint of the main window, seen by
#   polling pixels of the X screen until the window's designed colours are there (median);
# - peak memory: VmHWM of /proc/PID/status one second after that paint, just before closing;
# - idle: CPU time (utime + stime) and wake-ups (voluntary + involuntary context switches of
#   every thread) over 10 s, with the focus on a button, then on an edit box with its caret;
# - the flash: how long each of 20 showings of the 1200 ms flash lasts in a real window;
# - a whole scripted game in simulated time (the test harness), wall time per game.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
mnemox_ensure_packages "${MNEMOX_TEST_PACKAGES[@]}" libx11-dev >&2

runs=${MNEMOX_BENCH_RUNS:-21}
idle_s=10
cmake --preset release -DMNEMOX_BUILD_BENCH=ON >/dev/null
cmake --build --preset release --target mnemox mnemox_floor mnemox_flashbench mnemox_gamebench mnemox_launch >&2
bin=build/release
game=$bin/ui/mnemox
floor=$bin/bench/mnemox_floor
launch=$bin/bench/mnemox_launch

# An X server of our own, 640 x 480 (the screen the window is laid out for), white root.
display=
for n in $(seq 90 120); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
Xvfb ":$display" -screen 0 640x480x24 -wr -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
export DISPLAY=":$display"
export XDG_RUNTIME_DIR=$work

# Designed pixels of the main window (client area at 0, 20 on the screen): row 4's purple
# mark, the green notice, row 2's lime mark, the blue banner, row 3's navy mark, the gray
# window, the silver of the digit 1.
pixels=(60,335,800080 610,178,008000 60,175,00FF00 438,330,0000FF 60,258,000080 300,460,808080 40,29,C0C0C0)

median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }

# ---- start-up and peak memory, the two programs taking turns --------------------------------------
echo "start-up and memory: $runs runs each" >&2
for ((i = 0; i < runs; i++)); do
    for who in game floor; do
        program=$game
        [ $who = floor ] && program=$floor
        out=$("$launch" --kill-after 1000 "${pixels[@]}" -- "$program" 2>/dev/null)
        echo "$out" | awk '/^paint_us/ {print $2}' >>"$work/$who.paint"
        echo "$out" | awk '/^vmhwm_kb/ {print $2}' >>"$work/$who.hwm"
    done
done
for who in game floor; do
    eval "${who}_paint=$(median <"$work/$who.paint")"
    eval "${who}_hwm=$(median <"$work/$who.hwm")"
done

# ---- idle: CPU time and wake-ups over 10 s ---------------------------------------------------------
tick=$(getconf CLK_TCK)
cpu_ms() { awk -v t="$tick" '{print ($14 + $15) * 1000 / t}' "/proc/$1/stat"; }
switches() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ {s += $2} END {print s}'; }
idle() { # pid -> "cpu_ms wakeups" over idle_s seconds
    local c0 w0 c1 w1
    c0=$(cpu_ms "$1"); w0=$(switches "$1")
    sleep "$idle_s"
    c1=$(cpu_ms "$1"); w1=$(switches "$1")
    echo "$(awk -v a="$c0" -v b="$c1" 'BEGIN {print b - a}') $((w1 - w0))"
}
for who in game floor; do
    echo "idle: $who" >&2
    program=$game
    [ $who = floor ] && program=$floor
    pid=$("$launch" "${pixels[@]}" -- "$program" 2>/dev/null | awk '/^pid/ {print $2}')
    sleep 1
    read -r cpu wake < <(idle "$pid")
    eval "${who}_idle_cpu=$cpu ${who}_idle_wake=$wake"
    # Open row 1 with its "Click Me" button: its edit box takes the focus and the caret.
    xdotool mousemove 175 79 click 1
    sleep 1
    read -r cpu wake < <(idle "$pid")
    eval "${who}_caret_cpu=$cpu ${who}_caret_wake=$wake"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
done

# ---- the flash, 20 times in a real window ------------------------------------------------------------
echo "flash" >&2
flashes=$("$bin/bench/mnemox_flashbench" 20 2>/dev/null)
flash=$(echo "$flashes" | awk '/^flashes/')
flash_mean=$(echo "$flash" | awk '{print $4}')
flash_worst=$(echo "$flash" | awk '{print $6}')
flash_early=$(echo "$flash" | awk '{print $8}')
bare=$(echo "$flashes" | awk '/^bare_timer/')
bare_mean=$(echo "$bare" | awk '{print $4}')
bare_worst=$(echo "$bare" | awk '{print $6}')
bare_early=$(echo "$bare" | awk '{print $8}')
# Where the time goes: until the countdown starts, the countdown, from the tick to the hiding.
split=$(echo "$flashes" | awk -F'[ ()]+' '/^flash [0-9]+:/ {s += $8; c += $11; h += $14; n++}
    END {if (n) printf "%.3f %.3f %.3f", s / n, c / n - 1200, h / n}')
read -r split_start split_countdown split_hide <<<"$split"

# ---- a whole game in simulated time -----------------------------------------------------------------
echo "games" >&2
games=$(env -u DISPLAY "$bin/bench/mnemox_gamebench" 200 2>/dev/null)
game_median=$(echo "$games" | awk '{print $6}')
game_mean=$(echo "$games" | awk '{print $8}')
game_first=$(echo "$games" | awk '{print $4}')

# ---- the table -----------------------------------------------------------------------------------------
verdict() { if awk "BEGIN {exit !($1)}"; then echo met; else echo "**missed**"; fi; }
ms() { awk -v u="$1" 'BEGIN {printf "%.1f", u / 1000}'; }
mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
# Each start-up of the game is paired with the floor's right after it, so that a change in the
# machine's load between runs cancels out of the ratio: the median of the paired ratios.
paint_ratio=$(paste "$work/game.paint" "$work/floor.paint" | awk '{printf "%.6f\n", $1 / $2}' | median | awk '{printf "%.3f", $1}')
hwm_ratio=$(ratio "$game_hwm" "$floor_hwm")
qt=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || echo unknown)
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
{
    echo "# Benchmark results"
    echo
    echo "Written by \`tools/bench.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC'): release build, Qt $qt, $cpu ($(nproc) CPUs),"
    echo "Xvfb 640 x 480 without a window manager. The floor is \`bench/Floor.cpp\`: the main window's 31"
    echo "components as bare Qt widgets of the same kinds, places, texts, colours, fonts and pictures."
    echo
    echo "| Measure | Mnemox | Floor | Mnemox / floor | Goal | |"
    echo "|---|---|---|---|---|---|"
    echo "| Start-up to first paint, median of $runs (ratio: median of the $runs paired runs) | $(ms "$game_paint") ms | $(ms "$floor_paint") ms | $paint_ratio | within 1.15 of the floor | $(verdict "$paint_ratio <= 1.15") |"
    echo "| Peak memory (VmHWM), median of $runs | $(mb "$game_hwm") MiB | $(mb "$floor_hwm") MiB | $hwm_ratio | within 1.15 of the floor | $(verdict "$hwm_ratio <= 1.15") |"
    echo "| Idle ${idle_s} s, focus on a button: CPU time | $game_idle_cpu ms | $floor_idle_cpu ms | | | |"
    echo "| Idle ${idle_s} s, focus on a button: wake-ups | $game_idle_wake | $floor_idle_wake | | none | $(verdict "$game_idle_wake == 0") |"
    echo "| Idle ${idle_s} s, caret in an edit box: CPU time | $game_caret_cpu ms | $floor_caret_cpu ms | | | |"
    echo "| Idle ${idle_s} s, caret in an edit box: wake-ups | $game_caret_wake | $floor_caret_wake | | the caret's blink only (the floor's count, within the 5 % the count varies from run to run) | $(verdict "$game_caret_wake <= $floor_caret_wake * 1.05") |"
    echo "| 1200 ms flash, 20 showings: mean error (floor: a bare precise Qt timer) | $flash_mean ms | $bare_mean ms | | | |"
    echo "| 1200 ms flash, 20 showings: worst error | $flash_worst ms | $bare_worst ms | | at most +3 ms | $(verdict "$flash_worst <= 3") |"
    echo "| 1200 ms flash, 20 showings: earliest | $flash_early ms | $bare_early ms | | never early | $(verdict "$flash_early >= 0") |"
    echo "| the flash's mean error, split: until the countdown starts / the countdown's own lateness / from the tick to the hiding | $split_start / $split_countdown / $split_hide ms | | | | |"
    echo "| Whole scripted game in simulated time, median of 200 | $game_median ms | | | under 50 ms | $(verdict "$game_median < 50") |"
    echo "| Whole scripted game, mean of 200 (the first: $game_first ms) | $game_mean ms | | | | |"
    echo
    echo "How to read it: CPU time comes from /proc in clock ticks of $((1000 / tick)) ms, so 0 and $((1000 / tick)) ms are the"
    echo "same within a tick. Wake-ups are the context switches of every thread of the process. The caret"
    echo "of a focused edit box blinks by its own timer; the floor's count with its caret is what that"
    echo "blink costs. The flash is timed from the notice that the flash dialog is shown to the notice"
    echo "that it is hidden; its split shows how long its countdown took to start, how late the"
    echo "countdown's tick came (the floor column: the same interval on a bare precise Qt timer), and"
    echo "how long the dialog took from the tick until it was hidden."
} >"$work/results.md"
cat "$work/results.md"
cp "$work/results.md" bench/RESULTS.md
