#!/usr/bin/env bash
# `cmake --install` lists in install_manifest.txt every file it puts under the prefix, so that
# removing the listed files uninstalls the game completely, as the README says.
#
#   install_uninstall.sh CMAKE BUILD_DIR WORK_DIR
#
# Other tests install the same build at the same time, each into a prefix of its own, and the
# manifest is one file in the build folder: it is read right after this test's own install, and
# the install is made again when another one has overwritten the manifest meanwhile.
set -uo pipefail
cmake=$1 build=$2 work=$3
prefix=$work/prefix
rm -rf "$work" && mkdir -p "$work" || exit 1

for _ in 1 2 3 4 5 6 7 8 9 10; do
    rm -rf "$prefix"
    if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
        cat "$work/install.log"
        echo "FAILED: cmake --install"
        exit 1
    fi
    cp "$build/install_manifest.txt" "$work/manifest" || exit 1
    grep -qv "^$prefix/" "$work/manifest" || break
done
if grep -qv "^$prefix/" "$work/manifest"; then
    echo "FAILED: the manifest kept naming files outside $prefix"
    exit 1
fi

installed=$(find "$prefix" ! -type d | sort)
[ -n "$installed" ] || { echo "FAILED: nothing was installed"; exit 1; }
grep -qx "$prefix/games/mnemox" <<<"$installed" || { echo "FAILED: no program was installed in games/:"; echo "$installed"; exit 1; }

xargs -d '\n' rm -f -- <"$work/manifest"
left=$(find "$prefix" ! -type d)
if [ -n "$left" ]; then
    echo "FAILED: removing the files of install_manifest.txt left these behind:"
    echo "$left"
    exit 1
fi
echo "removing the $(wc -l <"$work/manifest") files of install_manifest.txt uninstalled everything"
