#!/usr/bin/env bash
# Installs into a scratch prefix and lets AppStream check the installed tree as a desktop would
# see it: the metadata, the desktop entry it launches and the icons.
#   check_install_tree.sh <cmake> <build dir> <scratch dir> <application id>
set -uo pipefail
cmake=$1 build=$2 scratch=$3 id=$4

rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
if ! "$cmake" --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log" >&2
    echo "install tree: cmake --install failed" >&2
    exit 1
fi
share=$scratch/prefix/share
status=0
for f in "applications/$id.desktop" "metainfo/$id.metainfo.xml" "icons/hicolor/32x32/apps/$id.png"; do
    [ -f "$share/$f" ] || { echo "install tree: share/$f was not installed" >&2; status=1; }
done
[ $status -eq 0 ] || exit 1
appstreamcli validate-tree --no-net --pedantic --explain "$scratch/prefix" || exit 1
