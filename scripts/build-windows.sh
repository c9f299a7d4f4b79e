#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds Vortak for 64-bit Windows into build-win64/: the Windows libraries first, from
# Debian's source packages into a cache outside the clone (reused when there), then the program and
# its tests with mingw-w64.
#   scripts/build-windows.sh [-jN]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
deps=$(bash scripts/windows/build-deps.sh "$@" | tail -1)
microhttpd=$(bash scripts/windows/build-deps.sh --microhttpd "$@" | tail -1)
# New libraries are a new cache folder: a build configured on the old one would keep finding the old
# packages there (CMake caches each package's folder), so it starts over.
if [ -f build-win64/CMakeCache.txt ] && { ! grep -qx "VORTAK_WINDOWS_DEPS:[A-Z]*=$deps" build-win64/CMakeCache.txt \
  || ! grep -qx "VORTAK_WINDOWS_MICROHTTPD:[A-Z]*=$microhttpd" build-win64/CMakeCache.txt; }; then
  rm -f build-win64/CMakeCache.txt
fi

cmake -S . -B build-win64 -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" "-DCMAKE_PREFIX_PATH=$deps;$microhttpd" \
  -DQT_HOST_PATH=/usr -DVORTAK_WINDOWS_DEPS="$deps" -DVORTAK_WINDOWS_MICROHTTPD="$microhttpd" -DVORTAK_WERROR="${CI:+ON}" >/dev/null
cmake --build build-win64 "$@"
