#!/usr/bin/env bash
# Runs every fuzz target for a while: tools/fuzz.sh [seconds per target, default 60]
#
# Builds the fuzz preset, then fuzzes each target from a working corpus under
# build/fuzz/fuzz-corpus/<target>, which starts as a copy of the committed seeds
# in fuzz/corpus/<target> and keeps what earlier runs found; the seeds
# themselves are never written. Inputs that break a law are saved under
# build/fuzz/findings/<target>/. Fails if any target finds one.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
case "$seconds" in
    '' | *[!0-9]* | 0)
        echo "usage: $0 [seconds per target, a whole number above 0]" >&2
        exit 2
        ;;
esac

cmake --preset fuzz -DMNEMOX_BUILD_TESTS=OFF >/dev/null &&
    cmake --build --preset fuzz || exit 1

status=0
for target in rules shuffle edit bus; do
    binary="build/fuzz/fuzz/${target}_fuzz"
    work="build/fuzz/fuzz-corpus/${target}"
    findings="build/fuzz/findings/${target}"
    mkdir -p "$work" "$findings"
    cp -p fuzz/corpus/"$target"/* "$work"/
    echo "=== ${target}: ${seconds} s ==="
    if UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
        "$binary" -max_total_time="$seconds" -max_len=1024 -timeout=30 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$work"; then
        echo "=== ${target}: no law broken ($(find "$work" -type f | wc -l) inputs in corpus) ==="
    else
        echo "=== ${target}: FAILED, see $findings/ ==="
        status=1
    fi
done
exit $status
