#!/usr/bin/env bash
# Lets lintian check the package as a Debian packager would, with every tag it has shown (errors,
# warnings, information, pedantic and experimental ones), and fails on any of them. Overrides,
# each with its reason, are in the package (packaging/lintian-overrides); an override that no
# longer matches anything is itself reported.
#   check_lintian.sh <lintian> <folder with the one .deb>
set -uo pipefail
lintian=$1 dir=$2

shopt -s nullglob
debs=("$dir"/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "lintian: expected one .deb in $dir, found ${#debs[@]}" >&2; exit 1; }
# Lintian refuses nothing as root; it only says it would rather not be.
report=$("$lintian" -EIL +pedantic --show-overrides --color never "${debs[0]}" 2> >(grep -v 'running with root privileges' >&2))
lintian_status=$?
echo "$report"
tags=$(grep -E '^[EWIPX]: ' <<<"$report")
if [ -n "$tags" ] || [ $lintian_status -ne 0 ]; then
    echo "lintian: $(grep -c . <<<"$tags") tag(s) on $(basename "${debs[0]}") (lintian exit code $lintian_status)" >&2
    exit 1
fi
echo "lintian: $(basename "${debs[0]}"): no error, warning, information or pedantic tag$(grep -q '^O: ' <<<"$report" && echo ", overrides as above")"
