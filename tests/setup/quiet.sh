#!/usr/bin/env bash
# The set-up says what it does and nothing else: configuring the project afresh, with the
# packages the set-up installs, finds everything it looks for and warns of nothing; the test
# names that ctest shows are names, with no dump of a test's parameter.
#
#   quiet.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -uo pipefail
source_dir=$1 build=$2 work=$3
rm -rf "$work" && mkdir -p "$work" || exit 1

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

if ! cmake -S "$source_dir" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$work/configure.log" 2>&1; then
    cat "$work/configure.log"
    fail "configuring failed"
fi
noise=$(grep -E -A3 "Could NOT find|CMake Warning" "$work/configure.log")
[ -z "$noise" ] || fail "configuring said
$noise"

names=$(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "$names" ] || fail "ctest lists no test in $build"
dumps=$(grep -E "GetParam|TypeParam|byte object" <<<"$names" | head -n 3)
[ -z "$dumps" ] || fail "test names carry their parameters:
$dumps"
long=$(awk 'length > 110' <<<"$names" | head -n 3)
[ -z "$long" ] || fail "test names longer than 110 characters:
$long"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "configuring warns of nothing; the $(wc -l <<<"$names") test names carry no parameter dumps"
