#!/usr/bin/env bash
# Builds the Debian package in a scratch folder and checks what it holds:
#   check_package.sh <build dir> <scratch dir> <application id>
set -uo pipefail
build=$1 scratch=$2 id=$3

rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    echo "package: cpack -G DEB failed" >&2
    exit 1
fi
shopt -s nullglob
debs=("$scratch"/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "package: expected one .deb in $scratch, found ${#debs[@]}" >&2; exit 1; }
deb=${debs[0]}
echo "package: $deb"

status=0
fail() { echo "package: $*" >&2; status=1; }

contents=$(dpkg-deb -c "$deb") || { echo "package: dpkg-deb -c failed" >&2; exit 1; }
expected=(
    ./usr/bin/mnemox
    "./usr/share/applications/$id.desktop"
    "./usr/share/metainfo/$id.metainfo.xml"
)
for size in 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for path in "${expected[@]}"; do
    grep -Eq "[[:space:]]${path//./\\.}\$" <<<"$contents" || fail "missing $path"
done
grep -Eq '^-rwxr-xr-x[[:space:]].*[[:space:]]\./usr/bin/mnemox$' <<<"$contents" ||
    fail "usr/bin/mnemox is not an executable file"
# Nothing but the program and its desktop files.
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

exit $status
