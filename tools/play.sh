#!/usr/bin/env bash
# Builds Mnemox (release, the program alone) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Mnemox needs a graphical session: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set." >&2
    exit 1
fi
. tools/packages.sh
mnemox_ensure_packages "${MNEMOX_BUILD_PACKAGES[@]}"

cmake --preset release -DMNEMOX_BUILD_TESTS=OFF >/dev/null
cmake --build --preset release --target mnemox mnemox_icons

# The game's window carries the application id com.example.mnemox (on X11 also the class
# "Mnemox"). GNOME Shell and KDE Plasma name a window, and find its icon, through the desktop
# entry of that id; without one GNOME's top bar shows the bare id and Plasma a generic icon on
# Wayland. So, unless an installed entry is there already, this build's game gets one for as long
# as it runs: in the user's applications folder, hidden from the menus, starting this build and
# pointing at its icon. It is the installed entry with those three lines changed, and it is
# removed when the game ends.
app_id=com.example.mnemox
build_entry=build/release/packaging/$app_id.desktop
user_entry=
installed_entry() {
    local dir
    local IFS=:
    for dir in ${XDG_DATA_DIRS:-/usr/local/share:/usr/share}; do
        [ -f "$dir/applications/$app_id.desktop" ] && return 0
    done
    return 1
}
register_build() {
    local applications=${XDG_DATA_HOME:-$HOME/.local/share}/applications
    local entry=$applications/$app_id.desktop line
    # An entry of the user's own is left as it is; one left by an earlier run is replaced.
    if [ -e "$entry" ] && ! grep -qx 'X-Mnemox-Build=true' "$entry" 2>/dev/null; then
        return 0
    fi
    mkdir -p "$applications" 2>/dev/null || return 0
    {
        while IFS= read -r line; do
            case $line in
                Exec=*) echo "Exec=\"$PWD/build/release/ui/mnemox\"" ;;
                Icon=*) echo "Icon=$PWD/build/release/packaging/icons/256x256/$app_id.png" ;;
                *) echo "$line" ;;
            esac
        done <"$build_entry"
        echo "NoDisplay=true"
        echo "X-Mnemox-Build=true"
    } >"$entry.new" 2>/dev/null && mv -f "$entry.new" "$entry" 2>/dev/null || { rm -f "$entry.new" 2>/dev/null; return 0; }
    user_entry=$entry
}
unregister_build() {
    if [ -n "$user_entry" ]; then
        rm -f "$user_entry"
    fi
}
if [ -f "$build_entry" ] && ! installed_entry; then
    register_build
fi
trap unregister_build EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
status=0
build/release/ui/mnemox || status=$?
exit "$status"
