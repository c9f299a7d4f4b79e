#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build's tests under Wine, through CTest (build-win64/wine-run.sh starts each one), in
# a Wine prefix of the build's own, window tests on the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-missing.sh wine wine64 fonts-wine xvfb xauth
bash scripts/build-windows.sh

prefix=$PWD/build-win64/wine
if [ ! -f "$prefix/system.reg" ]; then
  echo "Wine: a new prefix for the tests in $prefix (about ten seconds)"
  WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
  # Debian's Wine does not load its own fonts (fonts-wine): without them Cyrillic falls back to a
  # bare serif.
  mkdir -p "$prefix/drive_c/windows/Fonts"
  ln -sf /usr/share/wine/fonts/*.ttf "$prefix/drive_c/windows/Fonts/"
fi
# No .NET nor HTML engine: nothing of ours needs them, and Wine would offer to download them.
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
status=0
# Wine creates no window at all without an X server, not even a hidden one, which Windows always can:
# the tests' Wine gets a virtual one (the windows themselves stay on Qt's offscreen platform). The
# session's own processes are started first, so that no test is the one that waits for them.
wineserver -k 2>/dev/null || true
xvfb-run -a bash -c 'wine cmd /c exit >/dev/null 2>&1
  ctest --test-dir build-win64 --output-on-failure --no-tests=error -j "$(nproc)" --timeout 300' || status=$?
wineserver -k 2>/dev/null || true
exit $status
