#!/usr/bin/env bash
# The project's presets in a checkout whose path has blanks and accented letters, as a user's
# folders may ("~/my games/mnémox"): the sanitizer build's test preset must hand LeakSanitizer its
# suppressions file whole. A small project beside a copy of CMakePresets.json and of
# tests/lsan.supp (with one more suppression) is configured, built and tested with the asan
# presets: its suppressed leak must pass and its other leak must still be found.
#
#   odd_path.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1 work=$2
root="$work/my games/mnémox, été"
rm -rf "$work" && mkdir -p "$root/tests" || exit 1
cp "$source_dir/CMakePresets.json" "$root/" || exit 1
{ cat "$source_dir/tests/lsan.supp" && echo "leak:odd_path_suppressed_leak"; } >"$root/tests/lsan.supp" || exit 1
cat >"$root/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(odd_path LANGUAGES CXX)
option(MNEMOX_WERROR "" OFF)
enable_testing()
add_executable(leak leak.cpp)
add_test(NAME suppressed COMMAND leak suppressed)
add_test(NAME found COMMAND leak found)
set_tests_properties(found PROPERTIES WILL_FAIL TRUE)
CMAKE
cat >"$root/leak.cpp" <<'CPP'
#include <cstdlib>
#include <cstring>
void* volatile kept;
extern "C" __attribute__((noinline)) void odd_path_suppressed_leak() { kept = std::malloc(64); kept = nullptr; }
extern "C" __attribute__((noinline)) void odd_path_found_leak() { kept = std::malloc(64); kept = nullptr; }
int main(int, char** argv)
{
    if (std::strcmp(argv[1], "suppressed") == 0)
        odd_path_suppressed_leak();
    else
        odd_path_found_leak();
    return 0;
}
CPP
cd "$root" || exit 1
if ! { cmake --preset asan && cmake --build --preset asan && ctest --preset asan; } >"$work/log" 2>&1; then
    cat "$work/log"
    echo "FAILED: the asan presets in \"$root\""
    exit 1
fi
grep -q "odd_path_found_leak" "$root/build/asan/Testing/Temporary/LastTest.log" ||
    { cat "$work/log"; echo "FAILED: LeakSanitizer did not report the leak that is not suppressed"; exit 1; }
echo "the asan presets hand LeakSanitizer its suppressions from \"$root\""
