#!/usr/bin/env bash
# Checks what the Debian package holds and says of itself:
#   check_package.sh <folder with the one .deb> <application id> <private ABI relation | none>
# The relation is the one on Qt's private ABI that the installed Qt package provides, such as
# "qt6-base-abi (= 6.4.2)", when the program is built on Qt's private API; else "none".
set -uo pipefail
dir=$1 id=$2 private_abi=$3

shopt -s nullglob
debs=("$dir"/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "package: expected one .deb in $dir, found ${#debs[@]}" >&2; exit 1; }
deb=${debs[0]}
echo "package: $deb"

status=0
fail() { echo "package: $*" >&2; status=1; }

contents=$(dpkg-deb -c "$deb") || { echo "package: dpkg-deb -c failed" >&2; exit 1; }
expected=(
    ./usr/games/mnemox
    "./usr/share/applications/$id.desktop"
    "./usr/share/metainfo/$id.metainfo.xml"
    ./usr/share/man/man6/mnemox.6.gz
    ./usr/share/doc/mnemox/copyright
    ./usr/share/doc/mnemox/changelog.gz
    ./usr/share/lintian/overrides/mnemox
)
for size in 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for path in "${expected[@]}"; do
    grep -Eq "[[:space:]]${path//./\\.}\$" <<<"$contents" || fail "missing $path"
done
# Owned by root; folders and the program 0755, every other file 0644.
while read -r mode owner _ _ _ path; do
    want=-rw-r--r--
    [ "$path" = ./usr/games/mnemox ] && want=-rwxr-xr-x
    [[ $path == */ ]] && want=drwxr-xr-x
    [ "$mode" = "$want" ] || fail "$path has mode $mode, not $want"
    [ "$owner" = root/root ] || fail "$path is owned by $owner"
done <<<"$contents"
# Nothing but the program, its desktop files and its documents.
unexpected=$(awk '{print $NF}' <<<"$contents" | grep -Ev '/$' | grep -Fvx -f <(printf '%s\n' "${expected[@]}"))
[ -z "$unexpected" ] || fail "unexpected files: $unexpected"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = mnemox ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
field Maintainer | grep -q '@example\.com' || fail "Maintainer is '$(field Maintainer)'"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
echo "package: Depends: $depends"
grep -Eq '(^|[ ,])libqt6widgets6([ (,]|$)' <<<"$depends" || fail "Depends does not name libqt6widgets6"
grep -Eq '(^|[ ,])libc6([ (,]|$)' <<<"$depends" || fail "Depends does not name libc6"
# The windows are laid out for Liberation Sans's metrics; Qt's Wayland plugin is only a choice.
grep -Eq '(^|[ ,])fonts-liberation([ (,]|$)' <<<"$depends" || fail "Depends does not name fonts-liberation"
# Built on Qt's private API, it asks for the one Qt release it was built with, by the name the
# installed Qt package provides; else for no private ABI at all. (dpkg-shlibdeps names the same
# relation a second time where the program calls Qt's private symbols.)
pins=$(grep -Eo 'qt6-base[a-z-]*-abi( \([^)]*\))?' <<<"$depends" | sort -u)
if [ "$private_abi" = none ]; then
    [ -z "$pins" ] || fail "Depends asks for Qt's private ABI ($pins), which the program does not use"
else
    [ "$pins" = "$private_abi" ] || fail "Depends asks for '${pins:-no private ABI}', not '$private_abi'"
    installed=$(dpkg-query -W -f='${Provides}\n' 'libqt6core6*' 2>/dev/null | grep -Fo -- "$private_abi")
    [ -n "$installed" ] || fail "no installed Qt Core package provides $private_abi"
fi
[ "$(field Recommends)" = qt6-wayland ] || fail "Recommends is '$(field Recommends)', not qt6-wayland"

exit $status
