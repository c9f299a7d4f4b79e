#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Packs a finished Windows cross-build (scripts/build-windows.sh) into what a player downloads:
#   BUILD_DIR/vortak-VERSION-win64/       vortak.exe, vortak-headless.exe and every DLL, plug-in and
#                                         translation they need
#   BUILD_DIR/vortak-VERSION-win64.zip    that folder, zipped
#   BUILD_DIR/vortak-VERSION-setup.exe    the per-user installer (scripts/windows/vortak.nsi)
# VERSION is the CMake project version of the build unless given. With VORTAK_SIGN_CERT and
# VORTAK_SIGN_KEY (the publisher's certificate and key, see sign.sh) both programs, the installer and
# the uninstaller are signed; without them everything is built unsigned, and the script says so.
#   scripts/windows/package.sh BUILD_DIR [VERSION]
set -euo pipefail
# wine only for its list of the DLLs that Windows itself has; the libraries' packages for their
# copyright files; osslsigncode to sign.
PACKAGES=(nsis zip wine binutils-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix qt6-translations-l10n
  libqt6core6 libqt6charts6 libcurl4 libsodium23 libsqlite3-0 zlib1g osslsigncode)
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/../install-missing.sh" "${PACKAGES[@]}"

build=$(cd "${1:?usage: package.sh BUILD_DIR [VERSION]}" && pwd)
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=${2:-$(cached CMAKE_PROJECT_VERSION)}
[ -n "$version" ] || { echo "no project version in $build/CMakeCache.txt: pass it" >&2; exit 1; }
exe=$build/vortak.exe
[ -f "$exe" ] || exe=$build/src/vortak.exe
[ -f "$exe" ] || { echo "no vortak.exe in $build or $build/src" >&2; exit 1; }
qt=$(cd "$(cached Qt6_DIR)/../../.." && pwd) # PREFIX/lib/cmake/Qt6
# Where the build found its libraries: their DLLs are in bin/.
dll_dirs=("$qt/bin")
IFS=';' read -ra prefixes <<<"$(cached CMAKE_PREFIX_PATH)"
for p in "${prefixes[@]}"; do dll_dirs+=("$p/bin"); done
cxx=x86_64-w64-mingw32-g++-posix
wine_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows

name=vortak-$version-win64
stage=$build/$name
rm -rf "$stage" "$stage.zip" "$build/vortak-$version-setup.exe"
mkdir -p "$stage"

# A DLL is ours to ship when the cross-built libraries or the compiler have it; else Windows must
# have it, which Wine's own copies stand for (but for zlib1.dll, which Wine adds and Windows lacks).
find_dll() # NAME → prints the path to ship, nothing for a Windows DLL; fails for an unknown one
{
  local lower=${1,,} dir found
  for dir in "${dll_dirs[@]}"; do
    [ -f "$dir/$1" ] && { echo "$dir/$1"; return; }
  done
  found=$($cxx -print-file-name="$1")
  [ -f "$found" ] && { echo "$found"; return; }
  [ "$lower" != zlib1.dll ] && [ -f "$wine_dlls/$lower" ] && return
  [[ "$lower" == api-ms-win-* ]] && return
  echo "$1 is needed but found neither among the built libraries nor in Windows" >&2
  return 1
}

add_with_dlls() # FILE DEST_DIR: copies FILE and, once each, the DLLs it needs into the stage's root
{
  cp "$1" "$2/"
  local dll path
  for dll in $(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'); do
    path=$(find_dll "$dll") || exit 1
    if [ -n "$path" ] && [ ! -f "$stage/$(basename "$path")" ]; then
      add_with_dlls "$path" "$stage"
    fi
  done
}

add_with_dlls "$exe" "$stage"
# vortak-headless.exe: the program without windows, which loads no GUI library (a scheduled task
# or a service starts it; vortak.exe --headless runs the same start in its own process).
add_with_dlls "$(dirname "$exe")/vortak-headless.exe" "$stage"
# Qt looks for plug-ins in the program's folder too. No qoffscreen: a Windows session always has
# its window system, which serves a run without windows (--headless) as well.
mkdir -p "$stage/platforms"
add_with_dlls "$qt/plugins/platforms/qwindows.dll" "$stage/platforms"
if [ -f "$qt/plugins/styles/qwindowsvistastyle.dll" ]; then
  mkdir -p "$stage/styles"
  add_with_dlls "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles"
fi
# translations/ beside the program is where MessageBox::installTranslations looks; it is also
# QLibraryInfo's, since Qt takes the program's folder for its prefix when Qt6Core.dll is there and
# no import library at ../lib: no qt.conf needed.
mkdir -p "$stage/translations"
cp /usr/share/qt6/translations/qtbase_ru.qm "$stage/translations/"

# Debian's MinGW runtime keeps its debugging symbols (libstdc++-6.dll: 23 of its 24 MB).
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
# Signed after stripping, which would break the signature. Our own programs only: the DLLs are
# Qt's and the others' to sign.
nsis_sign=()
if [ -n "${VORTAK_SIGN_CERT:-}" ]; then
  bash "$here/sign.sh" "$stage/vortak.exe" "$stage/vortak-headless.exe"
  nsis_sign=(-DSIGN="bash \"$here/sign.sh\"")
  echo "signed with $VORTAK_SIGN_CERT: vortak.exe, vortak-headless.exe, the installer and the uninstaller"
else
  echo "unsigned: no certificate given (VORTAK_SIGN_CERT and VORTAK_SIGN_KEY, see scripts/windows/sign.sh)"
fi

cp /usr/share/common-licenses/GPL-3 "$stage/COPYING.txt"
# The notices of what the package carries besides our own code (Qt's DLLs are LGPL-3, Qt Charts is
# GPL-3 as we are; SQLite, linked into the programs, is in the public domain).
mkdir -p "$stage/licenses"
cp "$here/../../data/debian/copyright" "$stage/licenses/vortak.txt"
cp /usr/share/common-licenses/LGPL-3 "$stage/licenses/LGPL-3.txt"
for doc in libqt6core6:qtbase libqt6charts6:qtcharts libcurl4:curl libsodium23:libsodium \
  libsqlite3-0:sqlite zlib1g:zlib gcc-mingw-w64-base:gcc-runtime mingw-w64-common:mingw-w64; do
  cp "/usr/share/doc/${doc%%:*}/copyright" "$stage/licenses/${doc#*:}.txt"
done

(cd "$build" && zip -qrX9 "$name.zip" "$name")

# The uninstaller deletes exactly what was installed: files first, then folders, deepest first.
files=$(mktemp --suffix=.nsh)
trap 'rm -f "$files"' EXIT
# shellcheck disable=SC2016 # $INSTDIR is NSIS's
(
  cd "$stage"
  find . -type f | sort | sed 's|^\./|Delete |'
  find . -mindepth 1 -type d | sort -r | sed 's|^\./|RMDir |'
) | sed 's|/|\\|g; s|^\(\w*\) \(.*\)|  \1 "$INSTDIR\\\2"|' >"$files"
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DFILES="$files" -DICON="$build/data/icons/vortak.ico" \
  "${nsis_sign[@]}" -DOUTFILE="$build/vortak-$version-setup.exe" "$here/vortak.nsi"

ls -l "$stage.zip" "$build/vortak-$version-setup.exe"
