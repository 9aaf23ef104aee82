#!/usr/bin/env bash
# Plants each fault of this folder in turn (a patch of the program), lets the monkey play the
# seeds 1 to 8 for 20000 steps each against it, and reports which seed and step caught it;
# the patch is taken out again afterwards, whatever happens.
#
#   tests/ui/planted/run.sh [PATCH...]     (default: every *.patch here)
set -uo pipefail
cd "$(dirname "$0")/../../.."
patches=("$@")
[ ${#patches[@]} -eq 0 ] && patches=(tests/ui/planted/*.patch)

planted=
trap '[ -n "$planted" ] && git apply -R "$planted"' EXIT
status=0
for patch in "${patches[@]}"; do
    git apply "$patch" || { status=1; continue; }
    planted=$patch
    log=$(mktemp)
    tools/monkey.sh 1-8 20000 >"$log" 2>&1
    caught=$(grep -oE '^seed [0-9]+, step [0-9]+, [0-9]+ ms, in [^:]*: .{0,150}' "$log" | sort -t' ' -k2n)
    git apply -R "$patch"
    planted=
    if [ -n "$caught" ]; then
        echo "$(basename "$patch" .patch): caught"
        sed 's/^/    /' <<<"$caught"
    else
        echo "$(basename "$patch" .patch): NOT CAUGHT"
        status=1
    fi
    rm -f "$log"
done
exit $status
