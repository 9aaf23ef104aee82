#!/usr/bin/env bash
# Builds the Debian package twice, as two packagers would, and compares the two byte for byte:
#   check_reproducible.sh <source dir> <scratch dir>
# Each build is a fresh clone of the source's last commit in a folder of its own (of another
# name and depth), built a moment after the other with tools/package.sh, under umask 022 and
# 002, with no SOURCE_DATE_EPOCH given. Where git gives no commit to clone (a tree without .git,
# or one that git refuses because another user owns it), each build is a copy of the tree's files
# instead (without its build folder), whose time stamps are then the release's date. On a
# difference it says which members and files differ; the same, the two builds are removed.
set -uo pipefail
source=$1 scratch=$2

rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
if commit=$(git -C "$source" rev-parse --verify -q HEAD 2>/dev/null); then
    echo "reproducible: two builds of $commit"
else
    commit=
    echo "reproducible: $source gives git no commit to clone: two builds of copies of its files"
fi

status=0
build() { # folder, umask -> the .deb's path on stdout
    local clone=$1 mask=$2
    if [ -n "$commit" ]; then
        git clone -q --no-hardlinks "$source" "$clone" && git -C "$clone" checkout -q --detach "$commit" || return 1
    else
        mkdir -p "$clone" && tar -C "$source" --exclude=./build --exclude=./.git -cf - . | tar -C "$clone" -xf - || return 1
    fi
    (
        umask "$mask"
        # A copy in a folder of a git checkout is still no commit of its own.
        if [ -z "$commit" ]; then
            GIT_CEILING_DIRECTORIES=$(dirname "$clone")
            export GIT_CEILING_DIRECTORIES
        fi
        cd "$clone" && env -u SOURCE_DATE_EPOCH ./tools/package.sh
    ) >"$clone.log" 2>&1 || { tail -40 "$clone.log" >&2; return 1; }
    ls "$clone"/build/package/mnemox_*.deb
}
first=$(build "$scratch/first" 022) || { echo "reproducible: the first build failed" >&2; exit 1; }
sleep 1
second=$(build "$scratch/the/second/clone" 002) || { echo "reproducible: the second build failed" >&2; exit 1; }

if cmp -s "$first" "$second"; then
    echo "reproducible: $(basename "$first") is the same from both builds ($(sha256sum <"$first" | cut -c1-16))"
    rm -rf "$scratch"
    exit 0
fi

echo "reproducible: the two packages differ" >&2
for deb in "$first" "$second"; do
    dir=$deb.parts
    mkdir -p "$dir/control" "$dir/data" &&
        dpkg-deb --ctrl-tarfile "$deb" >"$dir/control.tar" && dpkg-deb --fsys-tarfile "$deb" >"$dir/data.tar" &&
        tar -xf "$dir/control.tar" -C "$dir/control" && tar -xf "$dir/data.tar" -C "$dir/data" &&
        tar -tvf "$dir/data.tar" --full-time >"$dir/data.list" && ar tv "$deb" >"$dir/members" || status=1
done
a=$first.parts b=$second.parts
diff "$a/members" "$b/members" >&2
diff "$a/data.list" "$b/data.list" >&2
diff -r "$a/control" "$b/control" >&2
diff -rq "$a/data" "$b/data" >&2
exit 1
