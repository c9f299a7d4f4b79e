#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Tries the deliverables of scripts/windows/package.sh under Wine, in a throw-away Wine prefix: both
# programs carry their version details, manifest and icon, and are signed when VORTAK_SIGN_CERT
# names the certificate package.sh signed with (then checked against it), unsigned otherwise; the
# unpacked zip answers --version and --help (in Russian; the console tool's before cmd's prompt),
# starts on its own platform plug-in and runs without windows (vortak.exe --headless,
# vortak-headless.exe); the installer carries Vortak's icon and refuses while Vortak runs; silently
# it installs for the user alone, with the Start-menu entry, the desktop shortcut and the uninstall
# key, and the installed program answers too; the uninstaller refuses while Vortak runs; the silent
# uninstall removes the program, its shortcuts, its key and the autostart value and keeps the
# player's files; with /PURGE it removes the settings, the log and the history but never a queue
# file. Ends with "N passed, N failed".
#   [VORTAK_SIGN_CERT=cert.pem] scripts/windows/test-package.sh BUILD_DIR
set -euo pipefail
PACKAGES=(wine wine64 nsis zip unzip icoutils osslsigncode xvfb xauth curl)
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/../install-missing.sh" "${PACKAGES[@]}"
# Wine makes no window at all without an X display, not even the hidden one by which the installer
# finds a running Vortak.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a bash "$0" "$@"
fi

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
# No menu entries of Wine's own for the shortcuts, in the home folder of whoever runs this.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
wine wineboot -i 2>/dev/null

passed=0 failed=0
check() # DESCRIPTION COMMAND...: counts; $checked is 0 when it passed
{
  if "${@:2}"; then
    passed=$((passed + 1))
    checked=0
  else
    failed=$((failed + 1))
    checked=1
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

# The service's control server under Wine, asked from Linux with curl: the login with the password
# it printed, then GET /api/accounts past it: the demo's accounts, in JSON.
serves_web() # EXE
{
  local log=$work/web.log url="" password="" code=000 pid
  wine "$1" --demo --web 0 >"$log" 2>&1 &
  pid=$!
  for _ in $(seq 60); do
    url=$(tr -d '\r' <"$log" | sed -n 's/^Страница управления: //p' | head -1)
    password=$(tr -d '\r' <"$log" | sed -n 's/^Пароль страницы управления (до перезапуска): //p' | head -1)
    [ -n "$url" ] && [ -n "$password" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 1
  done
  if [ -n "$url" ] && curl -sf -c "$work/web.cookies" --data-urlencode "password=$password" "${url}api/login" \
    >/dev/null; then
    code=$(curl -s -o "$work/accounts.json" -w '%{http_code}' -b "$work/web.cookies" "${url}api/accounts")
  fi
  wineserver -k
  wait
  case $code in
    200) grep -q '^\[{"' "$work/accounts.json" && grep -qF '"name":"Демо"' "$work/accounts.json" && return 0 ;;
  esac
  echo "  GET /api/accounts after the login: $code" >&2
  tail -5 "$log" >&2
  return 1
}

# The version details of Properties -> Details, the manifest and the icon, as Windows reads them.
# The version's strings are UTF-16 in the resource, each name followed by its value.
has_resources() # EXE
{
  local list details manifest v4 type
  list=$(wrestool -l "$1") || return 1
  for type in 14 16 24; do
    grep -q -- "--type=$type " <<<"$list" || { echo "  $1: no resource of type $type" >&2; return 1; }
  done
  details=$(wrestool -x --raw -t16 "$1" | iconv -c -f UTF-16LE -t UTF-8 | tr -d '\000')
  v4=$version
  [[ $v4 == *.*.*.* ]] || v4=$v4.0
  for pair in CompanyNameOstrel ProductNameVortak "FileVersion$v4" "ProductVersion$v4" \
    "OriginalFilename$(basename "$1")" "FileDescriptionVortak "; do
    grep -qF "$pair" <<<"$details" || { echo "  $1: no $pair in its version details" >&2; return 1; }
  done
  manifest=$(wrestool -x --raw -t24 -n1 "$1")
  for part in 'level="asInvoker"' PerMonitorV2 '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'; do
    grep -qF "$part" <<<"$manifest" || { echo "  $1: no $part in its manifest" >&2; return 1; }
  done
}
# The sizes and depths of the installer's icon are those of the program's .ico, not NSIS's own.
has_our_icon() # EXE
{
  local ours theirs
  ours=$(icotool -l "$build/data/icons/vortak.ico" | sed 's/--index=[0-9]* //' | sort)
  wrestool -x -t14 "$1" >"$work/icon.ico" 2>/dev/null || { echo "  $1: no icon" >&2; return 1; }
  theirs=$(icotool -l "$work/icon.ico" | sed 's/--index=[0-9]* //' | sort)
  [ "$ours" = "$theirs" ] || { printf '  %s has the icon\n%s\n  not\n%s\n' "$1" "$theirs" "$ours" >&2; return 1; }
}
signature_as_built() # FILE
{
  if [ -n "${VORTAK_SIGN_CERT:-}" ]; then
    osslsigncode verify -CAfile "$VORTAK_SIGN_CERT" -in "$1" >"$work/verify.txt" 2>&1 ||
      { tail -3 "$work/verify.txt" >&2; return 1; }
  else
    # No certificate, no signature: not a signature of some other build.
    osslsigncode verify -in "$1" >"$work/verify.txt" 2>&1 || true
    grep -q "No signature found" "$work/verify.txt" || { tail -3 "$work/verify.txt" >&2; return 1; }
  fi
}
# A Vortak that runs on (until wineserver -k): the hidden window by which it is found is there
# before the first log line.
start_running() # EXE CONFIG
{
  local log=$work/running.log file
  # An account on servers that refuse: the service keeps trying its login and runs on (with no
  # account it would end at once, exit 2).
  file=$(unix "$2")
  mkdir -p "$(dirname "$file")"
  {
    printf '[programmSettings]\r\nlastLogin=trial\r\n'
    for i in 1 2 3 4 5 6; do printf 'server%s=127.0.0.1:1\r\n' "$i"; done
    printf '[trial]\r\nid=1\r\nauth=k\r\n'
  } >"$file"
  wine "$1" --headless --config "$2" >"$log" 2>&1 &
  for _ in $(seq 60); do
    grep -qF "Vortak by Ostrel" "$log" && return 0
    sleep 1
  done
  tail -5 "$log" >&2
  return 1
}
exits_with() # CODE COMMAND...
{
  local status=0
  "${@:2}" || status=$?
  [ "$status" = "$1" ] || { echo "  exit code $status, not $1" >&2; return 1; }
}
# The console tool answers while cmd waits: its text comes before what cmd does next.
answers_before_the_prompt() # EXE ARGUMENT...
{
  local out
  out=$(wine cmd /c "$(winepath -w "$1")" "${@:2}" '&' echo VORTAK-MARK 2>&1 | tr -d '\r')
  [ -n "$(sed -n '/VORTAK-MARK/q;p' <<<"$out" | tr -d '[:space:]')" ] || { echo "  printed: '$out'" >&2; return 1; }
}

unzip -q "$zip" -d "$work/zip"
unpacked=$work/zip/vortak-$version-win64
for program in vortak.exe vortak-headless.exe; do
  check "$program carries its version details, manifest and icon" has_resources "$unpacked/$program"
  check "$program is signed as built (${VORTAK_SIGN_CERT:+by the certificate given}${VORTAK_SIGN_CERT:-unsigned})" \
    signature_as_built "$unpacked/$program"
done
check "the installer is signed as built" signature_as_built "$setup"
check "the installer carries Vortak's icon" has_our_icon "$setup"
check "vortak.exe --help names the console tool" grep -qF vortak-headless.exe <(wine "$unpacked/vortak.exe" --help 2>&1)
check "vortak-headless.exe --help prints before the prompt returns" \
  answers_before_the_prompt "$unpacked/vortak-headless.exe" --help
check "vortak-headless.exe --stats prints before the prompt returns" \
  answers_before_the_prompt "$unpacked/vortak-headless.exe" --stats --config 'C:\trial\stats\config.ini'
check "the unpacked zip's vortak.exe --version" answers_version "$unpacked/vortak.exe"
check "the unpacked zip's vortak.exe --help in Russian" answers_help_in_russian "$unpacked/vortak.exe"
check "the unpacked zip's vortak.exe starts on its Windows platform plug-in" \
  starts_on_its_platform_plugin "$unpacked"
check "the unpacked zip's vortak.exe --headless runs without windows" runs_headless "$unpacked/vortak.exe"
check "the unpacked zip's vortak-headless.exe runs" runs_headless "$unpacked/vortak-headless.exe"
check "the unpacked zip's vortak-headless.exe --web serves curl from Linux" serves_web "$unpacked/vortak-headless.exe"

uninst_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vortak'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
# Wine grants what an installer asks for; Windows would ask for an administrator's password.
check "the installer asks for no administrator rights" grep -qa 'requestedExecutionLevel level="asInvoker"' "$setup"
# cmd echoes the quotes that Wine puts around an argument with blanks.
unix() { winepath -u "$(wine cmd /c echo "$1" | tr -d '\r"')"; }
dir=$(unix '%LOCALAPPDATA%\Programs\Vortak')
start_menu=$(unix '%APPDATA%\Microsoft\Windows\Start Menu\Programs')
desktop=$(unix '%USERPROFILE%\Desktop')
check "a Vortak runs" start_running "$unpacked/vortak-headless.exe" 'C:\trial\running\config.ini'
if [ "$checked" = 0 ]; then
  check "the silent installer refuses while Vortak runs, with code 2" exits_with 2 wine "$setup" /S
  check "the refused installer installs nothing" not test -e "$dir/vortak.exe"
fi
wineserver -k
wait
check "the silent installer exits with 0" wine "$setup" /S
check "installed into the per-user folder" test -f "$dir/vortak.exe"
[ -f "$dir/vortak.exe" ] || { echo "$passed passed, $failed failed"; exit 1; }
check "the Start-menu entry" test -f "$start_menu/Vortak.lnk"
check "the desktop shortcut" test -f "$desktop/Vortak.lnk"
check "the uninstaller is signed as built" signature_as_built "$dir/uninstall.exe"
for value in DisplayName DisplayVersion Publisher UninstallString QuietUninstallString DisplayIcon \
  NoModify NoRepair EstimatedSize; do
  check "the uninstall key's $value" reg_has "$uninst_key" /v $value
done
check "the installed vortak.exe --version" answers_version "$dir/vortak.exe"
check "the installed vortak.exe --help in Russian" answers_help_in_russian "$dir/vortak.exe"

# The uninstaller run in place (_?=), which waits for itself.
check "the installed Vortak runs" start_running "$dir/vortak-headless.exe" 'C:\trial\running\config.ini'
if [ "$checked" = 0 ]; then
  check "the uninstaller refuses while Vortak runs, with code 2" \
    exits_with 2 wine "$dir/uninstall.exe" /S "_?=$(winepath -w "$dir")"
  check "the refused uninstaller removes nothing" test -f "$dir/vortak.exe"
fi
wineserver -k
wait

# The player's files: what the program writes, and queue files of any name.
player_files=(config.ini config.ini.bak vortak.log vortak.log.1 config.history.sqlite config.history.sqlite-wal
  config.history.sqlite-shm)
queue_files=(boss.txt "очередь 2.txt" notes.dat)
make_player_files() # DIR
{
  mkdir -p "$1"
  echo "[programmSettings]" >"$1/config.ini"
  for f in "${player_files[@]:1}" "${queue_files[@]}"; do echo x >"$1/$f"; done
}
make_player_files "$dir"
wine reg add "$run_key" /v "Vortak by Ostrel" /d "\"$(winepath -w "$dir/vortak.exe")\"" /f >/dev/null
# The command that the key registers: "PROGRAM" ARGUMENTS. NSIS's uninstaller reruns itself from a
# copy in %TEMP% and returns at once: wineserver -w waits for that copy too.
quiet=$(wine reg query "$uninst_key" /v QuietUninstallString | tr -d '\r' | sed -n 's/.*REG_SZ\s*//p')
program=${quiet#\"}
program=${program%%\"*}
# shellcheck disable=SC2086 # the arguments are words
check "the registered silent uninstall exits with 0" wine "$program" ${quiet#\""$program"\"}
wineserver -w
holds_only() # DIR NAME...: DIR holds exactly these files
{
  local found expected
  found=$(ls -A "$1" 2>&1 | sort)
  expected=$(printf '%s\n' "${@:2}" | sort)
  [ "$found" = "$expected" ] || { printf '  %s holds:\n%s\n' "$1" "$found" >&2; return 1; }
}
check "the uninstall keeps the player's files and leaves nothing else" \
  holds_only "$dir" "${player_files[@]}" "${queue_files[@]}"
check "the uninstall removes the Start-menu entry" not test -e "$start_menu/Vortak.lnk"
check "the uninstall removes the desktop shortcut" not test -e "$desktop/Vortak.lnk"
check "the uninstall removes the uninstall key" not reg_has "$uninst_key"
check "the uninstall removes the autostart value" not reg_has "$run_key" /v "Vortak by Ostrel"

# "Настройки и журнал" ticked, as /PURGE ticks it: the settings, the log and the history go, in the
# program's folder and in the per-user one; queue files stay, and so does the folder that holds them.
check "the installer over the kept files exits with 0" wine "$setup" /S
fallback=$(unix '%LOCALAPPDATA%\Vortak')
make_player_files "$fallback"
quiet=$(wine reg query "$uninst_key" /v QuietUninstallString | tr -d '\r' | sed -n 's/.*REG_SZ\s*//p')
# shellcheck disable=SC2086 # the arguments are words
check "the registered silent uninstall with /PURGE exits with 0" wine "$program" ${quiet#\""$program"\"} /PURGE
wineserver -w
check "the uninstall with /PURGE keeps the queue files only" holds_only "$dir" "${queue_files[@]}"
check "the uninstall with /PURGE keeps the per-user folder's queue files only" \
  holds_only "$fallback" "${queue_files[@]}"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
