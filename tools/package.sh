#!/usr/bin/env bash
# Builds the release of the program and its Debian package: build/package/mnemox_<version>_<arch>.deb.
# Install it with `sudo apt install ./build/package/mnemox_*.deb`.
#
# The package is the same, byte for byte, from any clone of the same commit: its time stamps are
# the last commit's (or SOURCE_DATE_EPOCH's, when set); without a commit to read (no .git, or a
# checkout of another user's that git refuses), the release's date, which it then says.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
mnemox_ensure_packages "${MNEMOX_PACKAGE_PACKAGES[@]}"

cmake --preset package >/dev/null
cmake --build --preset package
rm -f build/package/mnemox_*.deb
# CPack gives the package's own members the modes of the files it wrote them from.
(umask 022 && cpack --preset package) >build/package/cpack.log 2>&1 || { cat build/package/cpack.log >&2; exit 1; }
# What cpack has to say about the package itself, such as where its time stamps come from.
grep '^-- mnemox: ' build/package/cpack.log | sed 's/^-- //' >&2 || true
ls build/package/mnemox_*.deb
