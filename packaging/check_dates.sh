#!/usr/bin/env bash
# Where git gives no commit to date the package by (a tree without .git, a checkout of another
# user's), the package's time stamps are the release's date at noon UTC, and cpack says so:
# two packs a moment apart are the same bytes.
#   check_dates.sh <build dir> <scratch dir> <release date>
set -uo pipefail
build=$1 scratch=$2 date=$3
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
# A source folder outside any git work tree (the build folder may well be inside one).
no_git=$(mktemp -d) || exit 1
trap 'rmdir "$no_git"' EXIT
expected=$(date -u -d "$date 12:00" +%s) || exit 1
for n in 1 2; do
    [ "$n" = 2 ] && sleep 1
    if ! env -u SOURCE_DATE_EPOCH cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/$n" \
            -D CPACK_MNEMOX_SOURCE_DIR="$no_git" >"$scratch/$n.log" 2>&1; then
        cat "$scratch/$n.log"
        echo "FAILED: cpack"
        exit 1
    fi
done
grep -q "^-- mnemox: no commit to date the package by (.*): its time stamps are the release's date, $date 12:00 UTC$" "$scratch/1.log" ||
    { cat "$scratch/1.log"; echo "FAILED: cpack did not say where the time stamps come from"; exit 1; }
debs=("$scratch"/1/*.deb "$scratch"/2/*.deb)
stamps=$(dpkg-deb --fsys-tarfile "${debs[0]}" | tar -tv --full-time | awk '{ print $4 " " $5 }' | sort -u)
[ "$stamps" = "$(date -u -d "@$expected" '+%Y-%m-%d %H:%M:%S')" ] ||
    { echo "FAILED: the files' time stamps are"; echo "$stamps"; exit 1; }
cmp "${debs[0]}" "${debs[1]}" || { echo "FAILED: two packs a second apart differ"; exit 1; }
echo "without a commit the package is dated $date 12:00 UTC, and says so"
