#!/usr/bin/env bash
# Gives a build of Mnemox, run from where it was built, the desktop entry an installed game has.
#
#     tools/build-desktop-entry.sh BUILD_DIR [PROGRAM]
#
# The game's window carries the application id com.example.mnemox (on X11 also the class
# "Mnemox"). GNOME Shell and KDE Plasma name a window, and find its icon, through the desktop
# entry of that id; without one GNOME's top bar shows the bare id and Plasma a generic icon on
# Wayland. Unless an installed entry is there already, the build gets one in the user's
# applications folder ($XDG_DATA_HOME/applications), hidden from the menus: the installed entry
# with Exec starting PROGRAM (by default the build's own program; an absolute path) and Icon the
# build's icon. An entry of the user's own is left as it is; one left by an earlier run is
# replaced. Prints the entry's path when it wrote one, for the caller to remove when the game
# ends; prints nothing otherwise.
set -u
app_id=com.example.mnemox
build=$(cd "${1:?the build folder}" 2>/dev/null && pwd) || exit 0
program=${2:-$build/ui/mnemox}
case $program in
    /*) ;;
    *) program=$PWD/$program ;;
esac
build_entry=$build/packaging/$app_id.desktop
[ -f "$build_entry" ] || exit 0
IFS=: read -r -a data_dirs <<<"${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
for dir in "${data_dirs[@]}"; do
    [ -n "$dir" ] && [ -f "$dir/applications/$app_id.desktop" ] && exit 0
done
applications=${XDG_DATA_HOME:-$HOME/.local/share}/applications
entry=$applications/$app_id.desktop
if [ -e "$entry" ] && ! grep -qx 'X-Mnemox-Build=true' "$entry" 2>/dev/null; then
    exit 0
fi
mkdir -p "$applications" 2>/dev/null || exit 0
{
    while IFS= read -r line; do
        case $line in
            Exec=*) echo "Exec=\"$program\"" ;;
            Icon=*) echo "Icon=$build/packaging/icons/256x256/$app_id.png" ;;
            *) echo "$line" ;;
        esac
    done <"$build_entry"
    echo "NoDisplay=true"
    echo "X-Mnemox-Build=true"
} >"$entry.new" 2>/dev/null && mv -f "$entry.new" "$entry" 2>/dev/null || { rm -f "$entry.new" 2>/dev/null; exit 0; }
echo "$entry"
