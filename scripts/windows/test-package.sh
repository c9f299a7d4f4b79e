#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Tries the deliverables of scripts/windows/package.sh under Wine, in a throw-away Wine prefix: the
# unpacked zip answers --version and --help (in Russian), starts on its own platform plug-in and
# runs without windows (vortak.exe --headless, vortak-headless.exe); the silent installer
# installs for the user alone, with the Start-menu entry and the uninstall key, and the installed
# program answers too; the silent uninstall then removes the program, its key and the autostart
# value, and keeps the player's config.ini. Ends with "N passed, N failed".
#   scripts/windows/test-package.sh BUILD_DIR
set -euo pipefail
PACKAGES=(wine wine64 nsis zip unzip)
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/../install-missing.sh" "${PACKAGES[@]}"

build=$(cd "${1:?usage: test-package.sh BUILD_DIR}" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
zip=$build/vortak-$version-win64.zip
setup=$build/vortak-$version-setup.exe
if [ ! -f "$zip" ] || [ ! -f "$setup" ]; then
  echo "no $zip or $setup: run package.sh first" >&2
  exit 1
fi

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# No prompts to fetch Wine's Mono and Gecko: nothing here needs them, and there is no network.
export WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
wine wineboot -i 2>/dev/null

passed=0 failed=0
check() # DESCRIPTION COMMAND...
{
  if "${@:2}"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $1" >&2
  fi
}
answers_version() # WINDOWS_OR_UNIX_PATH_OF_VORTAK_EXE
{
  local out
  out=$(wine "$1" --version 2>&1 | tr -d '\r')
  [ "$out" = "Vortak $version" ] || { echo "  --version printed: '$out'" >&2; return 1; }
}
# Qt's own texts of the help come from the Russian catalogue that the package carries beside it.
answers_help_in_russian() # WINDOWS_OR_UNIX_PATH_OF_VORTAK_EXE
{
  local out
  out=$(wine "$1" --help 2>&1 | tr -d '\r')
  grep -qF 'Вывод справки по параметрам командной строки.' <<<"$out" || { echo "  --help printed: '$out'" >&2; return 1; }
}
reg_has() { wine reg query "$@" >/dev/null 2>&1; }
not() { ! "$@"; }

# Waits up to a minute, while the program runs, for TEXT in its LOG; then ends Wine's programs.
shows_line() # LOG TEXT PID
{
  for _ in $(seq 60); do
    grep -qF "$2" "$1" && break
    kill -0 "$3" 2>/dev/null || break
    sleep 1
  done
  wineserver -k
  wait
  grep -qF "$2" "$1" || { tail -5 "$1" >&2; return 1; }
}

# --version ends before Qt looks for its plug-ins: a start of the windows does not. Without an X
# display Wine makes no window, but the plug-in is loaded by then; the program then waits on.
starts_on_its_platform_plugin() # FOLDER
{
  local log=$work/start.log loaded
  # As Qt names it: Z:/tmp/…/platforms/qwindows.dll
  loaded="$(winepath -w "$1/platforms/qwindows.dll" | sed 's|\\|/|g')\" loaded library"
  WINEQT_DEBUG_PLUGINS=1 WINEQT_FORCE_STDERR_LOGGING=1 wine "$1/vortak.exe" --config 'C:\trial\config.ini' \
    >"$log" 2>&1 &
  shows_line "$log" "$loaded" $!
}

# The program without windows writes its log to its output: vortak.exe --headless and
# vortak-headless.exe alike.
runs_headless() # EXE
{
  local log=$work/headless.log
  wine "$1" --headless --config 'C:\trial\headless\config.ini' >"$log" 2>&1 &
  shows_line "$log" "Vortak by Ostrel" $!
}

unzip -q "$zip" -d "$work/zip"
unpacked=$work/zip/vortak-$version-win64
check "the unpacked zip's vortak.exe --version" answers_version "$unpacked/vortak.exe"
check "the unpacked zip's vortak.exe --help in Russian" answers_help_in_russian "$unpacked/vortak.exe"
check "the unpacked zip's vortak.exe starts on its Windows platform plug-in" \
  starts_on_its_platform_plugin "$unpacked"
check "the unpacked zip's vortak.exe --headless runs without windows" runs_headless "$unpacked/vortak.exe"
check "the unpacked zip's vortak-headless.exe runs" runs_headless "$unpacked/vortak-headless.exe"

uninst_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vortak'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
# Wine grants what an installer asks for; Windows would ask for an administrator's password.
check "the installer asks for no administrator rights" grep -qa 'requestedExecutionLevel level="asInvoker"' "$setup"
check "the silent installer exits with 0" wine "$setup" /S
# cmd echoes the quotes that Wine puts around an argument with blanks.
unix() { winepath -u "$(wine cmd /c echo "$1" | tr -d '\r"')"; }
dir=$(unix '%LOCALAPPDATA%\Programs\Vortak')
start_menu=$(unix '%APPDATA%\Microsoft\Windows\Start Menu\Programs')
check "installed into the per-user folder" test -f "$dir/vortak.exe"
[ -f "$dir/vortak.exe" ] || { echo "$passed passed, $failed failed"; exit 1; }
check "the Start-menu entry" test -f "$start_menu/Vortak.lnk"
for value in DisplayName DisplayVersion Publisher UninstallString QuietUninstallString DisplayIcon \
  NoModify NoRepair EstimatedSize; do
  check "the uninstall key's $value" reg_has "$uninst_key" /v $value
done
check "the installed vortak.exe --version" answers_version "$dir/vortak.exe"
check "the installed vortak.exe --help in Russian" answers_help_in_russian "$dir/vortak.exe"

echo "[programmSettings]" >"$dir/config.ini"
wine reg add "$run_key" /v "Vortak by Ostrel" /d "\"$(winepath -w "$dir/vortak.exe")\"" /f >/dev/null
# The command that the key registers: "PROGRAM" ARGUMENTS. NSIS's uninstaller reruns itself from a
# copy in %TEMP% and returns at once: wineserver -w waits for that copy too.
quiet=$(wine reg query "$uninst_key" /v QuietUninstallString | tr -d '\r' | sed -n 's/.*REG_SZ\s*//p')
program=${quiet#\"}
program=${program%%\"*}
# shellcheck disable=SC2086 # the arguments are words
check "the registered silent uninstall exits with 0" wine "$program" ${quiet#\""$program"\"}
wineserver -w
check "the uninstall keeps config.ini" test -f "$dir/config.ini"
check "the uninstall leaves nothing else" test "$(ls -A "$dir" 2>&1)" = config.ini
check "the uninstall removes the Start-menu entry" not test -e "$start_menu/Vortak.lnk"
check "the uninstall removes the uninstall key" not reg_has "$uninst_key"
check "the uninstall removes the autostart value" not reg_has "$run_key" /v "Vortak by Ostrel"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
