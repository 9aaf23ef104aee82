#!/usr/bin/env bash
# Measures the release build of the game against a floor (what the program builds at start-up,
# as bare Qt widgets: bench/Floor.cpp) and against its goals, side by side in one run on an X
# server of its own (Xvfb, no window manager), then prints the table and writes it to
# bench/RESULTS.md.
#
#   tools/bench.sh            MNEMOX_BENCH_RUNS (default 21) start-ups per program
#
# - start-up: from the start of the process to the first paint of the main window, seen by
#   polling pixels of the X screen until the window's designed colours are there (median); the
#   two programs take turns, and which of them goes first alternates from round to round;
# - instructions: the instructions the process runs from its start until it idles after its
#   first paint (valgrind's callgrind; the median of 3 runs each);
# - peak memory: VmHWM of /proc/PID/status one second after that paint, just before closing;
# - idle: CPU time (utime + stime) and wake-ups (voluntary context switches of every
#   thread) over 10 s, with the focus on a button, then on an edit box with its caret;
#   3 runs of each program, taking turns; the range over the runs;
# - the flash on the screen: 20 flashes of real games played through X input
#   (bench/play_games.sh), each timed by the X server's events from the first drawing into the
#   flash window to its unmapping (bench/FlashWatch.cpp); and the same flashes seen from inside
#   the program (bench/FlashBench.cpp);
# - a whole scripted game in simulated time (the test harness), wall time per game.
# The peer column is read from bench/peer.txt, measured once by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
mnemox_ensure_packages "${MNEMOX_BENCH_PACKAGES[@]}" >&2

runs=${MNEMOX_BENCH_RUNS:-21}
idle_s=10
idle_runs=3
callgrind_runs=3
flash_games=4 # five flashes a game
cmake --preset release -DMNEMOX_BUILD_BENCH=ON >/dev/null
cmake --build --preset release --target mnemox mnemox_floor mnemox_flashbench mnemox_gamebench mnemox_launch \
    mnemox_flashwatch >&2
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
# Run by root, the X server and the flash's watcher and game go before the machine's other work
# (a flash is timed to the millisecond, and a busy machine would otherwise be timed with it).
prio=()
[ "$(id -u)" -eq 0 ] && prio=(nice -n -5)
"${prio[@]}" Xvfb ":$display" -screen 0 640x480x24 -wr -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
export DISPLAY=":$display"
export XDG_RUNTIME_DIR=$work
# No session bus on this display, and none to be launched: the game would refuse to launch one,
# the floor's Qt would start dbus-launch, and the two would not start alike.
export DBUS_SESSION_BUS_ADDRESS=disabled:

# Designed pixels of the main window (client area at 0, 20 on the screen): row 4's purple
# mark, the green notice, row 2's lime mark, the blue banner, row 3's navy mark, the gray
# window, the silver of the digit 1.
pixels=(60,335,800080 610,178,008000 60,175,00FF00 438,330,0000FF 60,258,000080 300,460,808080 40,29,C0C0C0)

median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
quartile() { sort -g | awk -v q="$1" '{a[NR] = $1} END {i = int(q * (NR - 1)) + 1; print a[i]}'; }
least() { sort -g | head -1; }
most() { sort -g | tail -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
program_of() { if [ "$1" = floor ]; then echo "$floor"; else echo "$game"; fi; }
# The two programs in the order of round $1: the game first in even rounds, the floor in odd.
turns() { if (($1 % 2 == 0)); then echo game floor; else echo floor game; fi; }

# ---- start-up and peak memory, the two programs taking turns --------------------------------------
echo "start-up and memory: $runs runs each" >&2
for ((i = 0; i < runs; i++)); do
    for who in $(turns "$i"); do
        out=$("$launch" --kill-after 1000 "${pixels[@]}" -- "$(program_of "$who")" 2>/dev/null)
        echo "$out" | awk '/^paint_us/ {print $2}' >>"$work/$who.paint"
        echo "$out" | awk '/^vmhwm_kb/ {print $2}' >>"$work/$who.hwm"
    done
done
for who in game floor; do
    eval "${who}_paint=$(median <"$work/$who.paint")"
    eval "${who}_hwm=$(median <"$work/$who.hwm")"
done
# Each start-up of the game is paired with the floor's of the same round, so that a change in
# the machine's load between rounds cancels out of the ratio: the median of the paired ratios,
# and their interquartile range as the run-to-run spread.
paste "$work/game.paint" "$work/floor.paint" | awk '{printf "%.6f\n", $1 / $2}' >"$work/paint.ratios"
paint_ratio=$(median <"$work/paint.ratios" | awk '{printf "%.3f", $1}')
paint_q1=$(quartile 0.25 <"$work/paint.ratios" | awk '{printf "%.3f", $1}')
paint_q3=$(quartile 0.75 <"$work/paint.ratios" | awk '{printf "%.3f", $1}')

# ---- instructions until the first paint (callgrind) ---------------------------------------------------
echo "instructions: $callgrind_runs runs each under callgrind" >&2
for ((i = 0; i < callgrind_runs; i++)); do
    for who in $(turns "$i"); do
        out="$work/callgrind.$who.$i"
        # The program idles once it has painted: what it runs until it is ended is its start-up.
        "$launch" --kill-after 2000 "${pixels[@]}" -- "$(command -v valgrind)" --tool=callgrind \
            --callgrind-out-file="$out" "$(program_of "$who")" >/dev/null 2>&1
        awk '/^(summary|totals):/ {print $2; exit}' "$out" >>"$work/$who.ir"
    done
done
game_ir=$(median <"$work/game.ir")
floor_ir=$(median <"$work/floor.ir")
ir_ratio=$(ratio "$game_ir" "$floor_ir")
ir_range() { awk -v a="$(least <"$work/$1.ir")" -v b="$(most <"$work/$1.ir")" 'BEGIN {printf "%.1f to %.1f M", a / 1e6, b / 1e6}'; }

# ---- idle: CPU time and wake-ups over 10 s ---------------------------------------------------------
tick=$(getconf CLK_TCK)
cpu_ms() { awk -v t="$tick" '{print ($14 + $15) * 1000 / t}' "/proc/$1/stat"; }
# Wake-ups: the times a thread went to sleep and was woken (voluntary context switches); the
# involuntary ones are the machine's other work taking the CPU away, not the program's doing.
switches() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ {s += $2} END {print s}'; }
idle() { # pid -> "cpu_ms wakeups" over idle_s seconds
    local c0 w0 c1 w1
    c0=$(cpu_ms "$1"); w0=$(switches "$1")
    sleep "$idle_s"
    c1=$(cpu_ms "$1"); w1=$(switches "$1")
    echo "$(awk -v a="$c0" -v b="$c1" 'BEGIN {print b - a}') $((w1 - w0))"
}
for ((i = 0; i < idle_runs; i++)); do
    for who in $(turns "$i"); do
        echo "idle: $who, run $((i + 1)) of $idle_runs" >&2
        pid=$("$launch" "${pixels[@]}" -- "$(program_of "$who")" 2>/dev/null | awk '/^pid/ {print $2}')
        sleep 1
        read -r cpu wake < <(idle "$pid")
        echo "$cpu" >>"$work/$who.idle_cpu"
        echo "$wake" >>"$work/$who.idle_wake"
        # Open row 1 with its "Click Me" button: its edit box takes the focus and the caret.
        xdotool mousemove 175 79 click 1
        sleep 1
        read -r cpu wake < <(idle "$pid")
        echo "$cpu" >>"$work/$who.caret_cpu"
        echo "$wake" >>"$work/$who.caret_wake"
        kill "$pid"
        wait "$pid" 2>/dev/null || true
    done
done
span() { # file -> "median (min to max)"
    echo "$(median <"$1") ($(least <"$1") to $(most <"$1"))"
}

# ---- the flash on the screen, seen from the X server ------------------------------------------------
echo "flash on the screen: $flash_games games" >&2
flash_count=$((flash_games * 5))
"${prio[@]}" "$bin/bench/mnemox_flashwatch" "$flash_count" >"$work/flashwatch" 2>&1 &
watch=$!
for _ in $(seq 100); do grep -q '^ready' "$work/flashwatch" && break; sleep 0.05; done
pid=$("${prio[@]}" "$launch" "${pixels[@]}" -- "$game" 2>/dev/null | awk '/^pid/ {print $2}')
sleep 1
bench/play_games.sh "$flash_games"
wait "$watch" || { echo "the flash watcher failed:" >&2; cat "$work/flashwatch" >&2; exit 1; }
kill "$pid"
wait "$pid" 2>/dev/null || true
awk '/^flash [0-9]+:/ {print $3}' "$work/flashwatch" >"$work/screen.flash"
[ "$(wc -l <"$work/screen.flash")" -eq "$flash_count" ] || { echo "not every flash was seen" >&2; exit 1; }
screen_min=$(least <"$work/screen.flash")
screen_median=$(median <"$work/screen.flash")
screen_max=$(most <"$work/screen.flash")

# ---- the flash from inside the program ----------------------------------------------------------------
echo "flash inside the program" >&2
flashes=$("${prio[@]}" "$bin/bench/mnemox_flashbench" 20 2>/dev/null)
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

# ---- the installed size ----------------------------------------------------------------------------------
cmake --install "$bin" --prefix "$work/prefix" >/dev/null
installed_kib=$(du -sk "$work/prefix" | awk '{print $1}')

# ---- the peer, measured once by hand ---------------------------------------------------------------------
peer() { awk -v k="$1" '$1 == k {sub(/^[^ ]+ /, ""); print; exit}' bench/peer.txt; }

# ---- the table -----------------------------------------------------------------------------------------
verdict() { if awk "BEGIN {exit !($1)}"; then echo met; else echo "**missed**"; fi; }
ms() { awk -v u="$1" 'BEGIN {printf "%.1f", u / 1000}'; }
mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
mi() { awk -v i="$1" 'BEGIN {printf "%.1f M", i / 1e6}'; }
hwm_ratio=$(ratio "$game_hwm" "$floor_hwm")
# The caret's wake-ups: the game may wake no more than the floor does in its busiest run, give
# or take how much the floor's own count moves from run to run (at least one wake-up).
floor_caret_most=$(most <"$work/floor.caret_wake")
floor_caret_spread=$((floor_caret_most - $(least <"$work/floor.caret_wake")))
caret_allowance=$((floor_caret_spread > 1 ? floor_caret_spread : 1))
game_caret_median=$(median <"$work/game.caret_wake")
qt=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || echo unknown)
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
load=$(cut -d' ' -f1-3 /proc/loadavg)
peer_name=$(peer name)
{
    echo "# Benchmark results"
    echo
    echo "Written by \`tools/bench.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC'): release build, Qt $qt, $cpu ($(nproc) CPUs),"
    echo "load average $load when it ended; Xvfb 640 x 480 without a window manager or session bus; the script ran at niceness $(nice), the X server, the flash's watcher and the game it times at $("${prio[@]}" nice). The floor is \`bench/Floor.cpp\`:"
    echo "what the program builds at start-up (the main window's 31 components and the three hidden dialogs,"
    echo "the help's 17 lines included) as bare Qt widgets of the same kinds, places, texts, colours, fonts,"
    echo "pictures, style and palette. The peer column is $peer_name, measured once by hand"
    echo "($(peer measured)), not by this script."
    echo
    echo "| Measure | Mnemox | Floor | Mnemox / floor | Goal | | Peer (by hand) |"
    echo "|---|---|---|---|---|---|---|"
    echo "| Start-up to first paint, median of $runs, turns alternating (ratio: median of the paired runs, their interquartile range) | $(ms "$game_paint") ms | $(ms "$floor_paint") ms | $paint_ratio ($paint_q1 to $paint_q3) | within 1.05 of the floor | $(verdict "$paint_ratio <= 1.05") | $(peer paint_ms) ms |"
    echo "| Instructions from the start until idle after the first paint (callgrind), median of $callgrind_runs | $(mi "$game_ir") ($(ir_range game)) | $(mi "$floor_ir") ($(ir_range floor)) | $ir_ratio | within 1.05 of the floor | $(verdict "$ir_ratio <= 1.05") | |"
    echo "| Peak memory (VmHWM), median of $runs | $(mb "$game_hwm") MiB | $(mb "$floor_hwm") MiB | $hwm_ratio | within 1.15 of the floor | $(verdict "$hwm_ratio <= 1.15") | $(peer hwm_mib) MiB |"
    echo "| Installed size | $(mb "$installed_kib") MiB (the installed tree) | | | | | $(peer installed) |"
    echo "| Idle ${idle_s} s, focus on a button: CPU time, median (range) of $idle_runs | $(span "$work/game.idle_cpu") ms | $(span "$work/floor.idle_cpu") ms | | | | |"
    echo "| Idle ${idle_s} s, focus on a button: wake-ups, median (range) of $idle_runs | $(span "$work/game.idle_wake") | $(span "$work/floor.idle_wake") | | none in any run | $(verdict "$(most <"$work/game.idle_wake") == 0") | |"
    echo "| Idle ${idle_s} s, caret in an edit box: CPU time, median (range) of $idle_runs | $(span "$work/game.caret_cpu") ms | $(span "$work/floor.caret_cpu") ms | | | | |"
    echo "| Idle ${idle_s} s, caret in an edit box: wake-ups, median (range) of $idle_runs | $(span "$work/game.caret_wake") | $(span "$work/floor.caret_wake") | | the caret's blink only: at most the floor's highest, give or take its own spread ($caret_allowance) | $(verdict "$game_caret_median <= $floor_caret_most + $caret_allowance") | |"
    echo "| The 1200 ms flash on the screen (X server: first drawing to unmapping), $flash_count flashes of $flash_games real games: min / median / max | $screen_min / $screen_median / $screen_max ms | | | from 1200.0 to 1203 ms | $(verdict "$screen_min >= 1200.0 && $screen_max <= 1203") | |"
    echo "| The flash inside the program, 20 showings: mean error (floor: a bare precise Qt timer) | $flash_mean ms | $bare_mean ms | | | | |"
    echo "| The flash inside the program: worst error | $flash_worst ms | $bare_worst ms | | | | |"
    echo "| The flash inside the program: earliest | $flash_early ms | $bare_early ms | | never early | $(verdict "$flash_early >= 0") | |"
    echo "| the flash's mean error inside the program, split: until the countdown starts / the countdown's own lateness / from the tick to the hiding | $split_start / $split_countdown / $split_hide ms | | | | | |"
    echo "| Whole scripted game in simulated time, median of 200 | $game_median ms | | | under 50 ms | $(verdict "$game_median < 50") | |"
    echo "| Whole scripted game, mean of 200 (the first: $game_first ms) | $game_mean ms | | | | | |"
    echo
    echo "How to read it: CPU time comes from /proc in clock ticks of $((1000 / tick)) ms, so 0 and $((1000 / tick)) ms are the"
    echo "same within a tick. Wake-ups are the voluntary context switches of every thread of the process. The caret"
    echo "of a focused edit box blinks by its own timer; the floor's count with its caret is what that"
    echo "blink costs. The instructions are counted by callgrind from the first instruction of the"
    echo "process (the dynamic loader's) until it is ended, 2 s after its first paint, during which it"
    echo "idles. The flash on the screen is what a player sees: the X server's events from the first"
    echo "drawing into the flash window after it is mapped to its unmapping, received by a watcher"
    echo "on the same display. Inside the program the flash is timed from the notice that the"
    echo "flash dialog is shown to the notice that it is hidden; its split shows how long its"
    echo "countdown took to start (the dialog waits for its first paint to reach the display), how"
    echo "late the countdown's tick came (the floor column: the same interval on a bare precise Qt"
    echo "timer), and how long the dialog took from the tick until it was hidden. Inside the program"
    echo "a flash lasts longer than on the screen by the wait for its first paint; the goal is the screen's."
    echo
    echo "The peer: $(peer how)"
} >"$work/results.md"
cat "$work/results.md"
cp "$work/results.md" bench/RESULTS.md
