#!/usr/bin/env bash
# Checks the installed program for the hardening the build asks for:
#   check_hardening.sh <cmake> <build dir> <scratch dir> fortified|unfortified
# position-independent executable, full RELRO (read-only relocations, bound at start),
# non-executable stack, stack protector, and in an optimised build fortified libc calls.
set -uo pipefail
cmake=$1 build=$2 scratch=$3 fortify=$4

rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
if ! "$cmake" --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log" >&2
    echo "hardening: cmake --install failed" >&2
    exit 1
fi
bin=$scratch/prefix/bin/mnemox
[ -x "$bin" ] || { echo "hardening: $bin was not installed" >&2; exit 1; }

status=0
fail() { echo "hardening: $bin: $*" >&2; status=1; }

header=$(readelf -hW "$bin") && segments=$(readelf -lW "$bin") && dynamic=$(readelf -dW "$bin") &&
    symbols=$(readelf --dyn-syms -W "$bin") || { echo "hardening: readelf failed on $bin" >&2; exit 1; }

grep -Eq '^[[:space:]]*Type:[[:space:]]+DYN' <<<"$header" ||
    fail "not position-independent: ELF type is $(grep -E 'Type:' <<<"$header" | sed 's/^ *//')"
grep -Eq '\(FLAGS_1\).*\bPIE\b' <<<"$dynamic" || fail "no PIE flag in the dynamic section"

grep -q 'GNU_RELRO' <<<"$segments" || fail "no GNU_RELRO segment: relocations stay writable"
grep -Eq '\(BIND_NOW\)|\(FLAGS\).*\bNOW\b|\(FLAGS_1\).*\bNOW\b' <<<"$dynamic" ||
    fail "no BIND_NOW: symbols are bound lazily, so RELRO is only partial"

stack=$(grep 'GNU_STACK' <<<"$segments")
if [ -z "$stack" ]; then
    fail "no GNU_STACK segment: the stack may be executable"
elif grep -Eq '[[:space:]]RWE[[:space:]]' <<<"$stack"; then
    fail "executable stack: $stack"
fi

grep -Eq '[[:space:]]__stack_chk_fail(@|[[:space:]]|$)' <<<"$symbols" ||
    fail "no __stack_chk_fail: not built with the stack protector"

# Fortified libc calls show as imports of their checking variants (__memcpy_chk, __printf_chk...).
# A program whose calls all have sizes unknown at compile time has none, even when fortified, so
# the compile commands of the program's own sources are checked too.
fortified=$(awk '{print $8}' <<<"$symbols" | sed 's/@.*//' | grep -E '^__[A-Za-z0-9_]+_chk$' |
    grep -vx '__stack_chk_fail' | sort -u | tr '\n' ' ')
case $fortify in
fortified)
    commands=$build/compile_commands.json
    [ -f "$commands" ] || { echo "hardening: no $commands" >&2; exit 1; }
    python3 - "$commands" <<'PY' || fail "sources compiled without fortification (above)"
import json, re, shlex, sys
# Every source of the program: compiled optimised, with _FORTIFY_SOURCE=2 in effect at the end of
# its command line, and with the stack protector.
bad = []
entries = [e for e in json.load(open(sys.argv[1]))
           if re.search(r"/(rules|vcl|ui)/[^/]+\.cpp$", e["file"]) and "/tests/" not in e["file"]]
for e in entries:
    args = e.get("arguments") or shlex.split(e["command"])
    fortify = None
    for a in args:
        if a == "-U_FORTIFY_SOURCE":
            fortify = None
        elif a.startswith("-D_FORTIFY_SOURCE="):
            fortify = a.split("=", 1)[1]
    levels = [a for a in args if re.fullmatch(r"-O[0-9sgz]?", a)]
    problems = []
    if fortify not in ("2", "3"):
        problems.append("no -D_FORTIFY_SOURCE=2")
    if not levels or levels[-1] in ("-O0", "-Og"):
        problems.append("not optimised")
    if "-fstack-protector-strong" not in args:
        problems.append("no -fstack-protector-strong")
    if problems:
        bad.append("%s: %s" % (e["file"], ", ".join(problems)))
if not entries:
    bad.append("no sources of the program in the compile commands")
for b in bad:
    print("hardening: " + b, file=sys.stderr)
sys.exit(1 if bad else 0)
PY
    if [ $status -eq 0 ] && [ -z "$fortified" ]; then
        echo "hardening: every source compiled with _FORTIFY_SOURCE=2; none of its libc calls needed a checking variant"
    fi
    ;;
unfortified)
    echo "hardening: unoptimised build, _FORTIFY_SOURCE is not expected"
    ;;
*)
    echo "hardening: unknown mode '$fortify'" >&2
    exit 2
    ;;
esac

[ $status -eq 0 ] && echo "hardening: $bin: PIE, full RELRO, non-executable stack, stack protector${fortified:+, fortified: $fortified}"
exit $status
