#!/usr/bin/env bash
# Checks the installed program for the hardening the build asks for:
#   check_hardening.sh <cmake> <build dir> <scratch dir> fortified|unfortified
# position-independent executable, full RELRO (read-only relocations, bound at start),
# non-executable stack, stack protector, stack clash protection, control-flow protection on
# x86-64 (the CET property note), and in an optimised build fortified libc calls.
set -uo pipefail
cmake=$1 build=$2 scratch=$3 fortify=$4

rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
if ! "$cmake" --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log" >&2
    echo "hardening: cmake --install failed" >&2
    exit 1
fi
bin=$scratch/prefix/games/mnemox
[ -x "$bin" ] || { echo "hardening: $bin was not installed" >&2; exit 1; }

status=0
fail() { echo "hardening: $bin: $*" >&2; status=1; }

header=$(readelf -hW "$bin") && segments=$(readelf -lW "$bin") && dynamic=$(readelf -dW "$bin") &&
    symbols=$(readelf --dyn-syms -W "$bin") && notes=$(readelf -nW "$bin") ||
    { echo "hardening: readelf failed on $bin" >&2; exit 1; }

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

# Control-flow protection marks each object for indirect branch tracking and the shadow stack
# (IBT, SHSTK in its property note). The linker keeps the mark in the program only when every
# object has it, the system's start files included, and Debian 12's have not: so the program's
# own objects are checked, and the program itself when it has the note at all.
x86_64=
if grep -Eq 'Machine:.*X86-64' <<<"$header"; then
    x86_64=yes
    if grep -q 'x86 feature:' <<<"$notes"; then
        grep -Eq 'x86 feature:.*\bIBT\b.*\bSHSTK\b' <<<"$notes" ||
            fail "its x86 feature note lacks IBT or SHSTK: $(grep 'x86 feature:' <<<"$notes" | sed 's/^ *//')"
    fi
fi

# Flags that leave no mark of their own in the program are checked in the compile commands.
commands=$build/compile_commands.json
[ -f "$commands" ] || { echo "hardening: no $commands" >&2; exit 1; }

# Fortified libc calls show as imports of their checking variants (__memcpy_chk, __printf_chk...).
# A program whose calls all have sizes unknown at compile time has none, even when fortified, so
# the compile commands of the program's own sources are checked too.
fortified=$(awk '{print $8}' <<<"$symbols" | sed 's/@.*//' | grep -E '^__[A-Za-z0-9_]+_chk$' |
    grep -vx '__stack_chk_fail' | sort -u | tr '\n' ' ')
python3 - "$commands" "$fortify" "$x86_64" <<'PY' || fail "sources compiled without some hardening (above)"
import json, os, re, shlex, subprocess, sys
# Every source of the program: with the stack protector and stack clash protection, on x86-64
# with control-flow protection; in an optimised build compiled optimised, with _FORTIFY_SOURCE=2
# in effect at the end of its command line.
fortified, x86_64 = sys.argv[2] == "fortified", sys.argv[3] == "yes"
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
    if fortified and fortify not in ("2", "3"):
        problems.append("no -D_FORTIFY_SOURCE=2")
    if fortified and (not levels or levels[-1] in ("-O0", "-Og")):
        problems.append("not optimised")
    for flag in ["-fstack-protector-strong", "-fstack-clash-protection"] + (["-fcf-protection"] if x86_64 else []):
        if flag not in args:
            problems.append("no " + flag)
    if x86_64 and "-o" in args:
        obj = os.path.join(e["directory"], args[args.index("-o") + 1])
        notes = subprocess.run(["readelf", "-nW", obj], stdout=subprocess.PIPE, text=True).stdout
        if not re.search(r"x86 feature:.*\bIBT\b.*\bSHSTK\b", notes):
            problems.append("no IBT and SHSTK in the property note of " + obj)
    if problems:
        bad.append("%s: %s" % (e["file"], ", ".join(problems)))
if not entries:
    bad.append("no sources of the program in the compile commands")
for b in bad:
    print("hardening: " + b, file=sys.stderr)
sys.exit(1 if bad else 0)
PY

case $fortify in
fortified)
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

[ $status -eq 0 ] && echo "hardening: $bin: PIE, full RELRO, non-executable stack, stack protector, stack clash protection${x86_64:+, objects marked for IBT and SHSTK}${fortified:+, fortified: $fortified}"
exit $status
