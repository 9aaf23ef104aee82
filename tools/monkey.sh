#!/usr/bin/env bash
# Lets the monkey play longer than the test command does: many seeds, many steps each, in
# parallel jobs over the test program of the release (default) or the asan build.
#
#   tools/monkey.sh [--asan] [SEEDS] [STEPS]
#
# SEEDS is a list of numbers and ranges ("1-200", "5,17,40-60"; default 1-64), STEPS the steps
# per seed (default 20000). The seeds run in parallel, one job per CPU at a low priority, so the
# machine stays usable; MNEMOX_MONKEY_JOBS sets another number of jobs. Every failure prints its
# seed, the steps that led to it and the line that repeats it. A seed that has not ended after
# MNEMOX_MONKEY_TIMEOUT seconds (default: 60 plus a second per 500 steps, ten times that for the
# asan build) hangs: it is ended, and fails with its seed named; a seed whose program crashes fails
# with its seed and the signal named.
set -uo pipefail
cd "$(dirname "$0")/.."

preset=release
if [ "${1:-}" = "--asan" ]; then
    preset=asan
    shift
fi
seeds=${1:-1-64}
steps=${2:-20000}
jobs=${MNEMOX_MONKEY_JOBS:-$(nproc)}

. tools/packages.sh
mnemox_ensure_packages "${MNEMOX_TEST_PACKAGES[@]}" || exit 1
cmake --preset "$preset" -DMNEMOX_BUILD_TESTS=ON >/dev/null || exit 1
nice -n 10 cmake --build --preset "$preset" --target ui_tests || exit 1
program=build/$preset/tests/ui/ui_tests

limit=${MNEMOX_MONKEY_TIMEOUT:-$((60 + steps / 500))}
if [ "$preset" = asan ]; then
    limit=${MNEMOX_MONKEY_TIMEOUT:-$((10 * (60 + steps / 500)))}
    export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_string_checks=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    export LSAN_OPTIONS="suppressions='$PWD/tests/lsan.supp':print_suppressions=0"
fi

# The seeds one by one, dealt round the jobs.
all=()
IFS=, read -ra parts <<<"$seeds"
for part in "${parts[@]}"; do
    if [[ $part == *-* ]]; then
        for ((s = ${part%-*}; s <= ${part#*-}; s++)); do all+=("$s"); done
    else
        all+=("$part")
    fi
done
[ ${#all[@]} -lt "$jobs" ] && jobs=${#all[@]}

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
start=$SECONDS
pids=()
# One seed in a program of its own, ended when it hangs.
run_seed() {
    local seed=$1 code
    MNEMOX_MONKEY_SEEDS=$seed MNEMOX_MONKEY_STEPS=$steps \
        timeout --kill-after=10 "$limit" nice -n 10 "$program" --gtest_filter='Seeds/MonkeyTest.*'
    code=$?
    local repeat="  MNEMOX_MONKEY_SEEDS=$seed MNEMOX_MONKEY_STEPS=$steps MNEMOX_MONKEY_VERBOSE=1 $program --gtest_filter='Seeds/MonkeyTest.*'"
    if [ $code -eq 124 ] || [ $code -eq 137 ]; then
        echo "Failure: seed $seed hangs: not ended after $limit s ($steps steps); repeat with:"
        echo "$repeat"
    elif [ $code -gt 128 ]; then
        echo "Failure: seed $seed crashed: the test program ended by signal $((code - 128)) ($(kill -l $((code - 128)) 2>/dev/null)); repeat with:"
        echo "$repeat"
    fi
    return $code
}
for ((j = 0; j < jobs; j++)); do
    (
        failed=0
        for ((i = j; i < ${#all[@]}; i += jobs)); do
            run_seed "${all[i]}" || failed=1
        done
        exit $failed
    ) >"$out/job$j.log" 2>&1 &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done

cat "$out"/job*.log | grep -E '^seed [0-9]+: ' | sort -n -k2 >"$out/summary"
games=$(awk '{for (i = 1; i <= NF; i++) if ($i == "games") s += $(i - 1)} END {print s + 0}' "$out/summary")
echo "=== monkey ($preset): ${#all[@]} seeds x $steps steps ($(( ${#all[@]} * steps )) steps) in $((SECONDS - start)) s, $games games scored ==="
if [ $status -ne 0 ]; then
    grep -h -A80 -E 'Failure|ERROR: (Address|Leak)Sanitizer|runtime error' "$out"/job*.log
    echo "=== monkey ($preset): FAILED ==="
    exit 1
fi
echo "=== monkey ($preset): passed ==="
