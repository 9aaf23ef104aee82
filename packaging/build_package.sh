#!/usr/bin/env bash
# Builds the Debian package of a build folder into a scratch folder, for the tests that look into it:
#   build_package.sh <build dir> <scratch dir>
set -uo pipefail
build=$1 scratch=$2

rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    echo "package: cpack -G DEB failed" >&2
    exit 1
fi
shopt -s nullglob
debs=("$scratch"/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "package: expected one .deb in $scratch, found ${#debs[@]}" >&2; exit 1; }
echo "package: ${debs[0]}"
