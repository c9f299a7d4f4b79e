#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds the libraries Vortak needs on Windows (zlib, libsodium, curl with Schannel, SQLite,
# qtbase, Qt Charts) from Debian's own source packages, into a cache outside the clone:
#   ${VORTAK_CACHE:-~/.cache/vortak}/win64-deps-KEY/
# KEY: the source versions, the build steps below the line "# Build steps" and the toolchain file.
# A cache that is there already is reused. Prints the prefix on its last line.
#   scripts/windows/build-deps.sh [-jN]
#   scripts/windows/build-deps.sh --check   only tells whether the cache is there (exit 0) or not (1)
#   scripts/windows/build-deps.sh --microhttpd [--check]   the same for libmicrohttpd's own cache
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
jobs=-j$(nproc)
check=false
microhttpd=false
for arg in "$@"; do
  case "$arg" in
    --check) check=true ;;
    --microhttpd) microhttpd=true ;;
    -j*) jobs=$arg ;;
    *) echo "unknown argument: $arg" >&2; exit 2 ;;
  esac
done

bash "$root/scripts/install-missing.sh" dpkg-dev g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
  binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev autoconf automake libtool cmake ninja-build \
  qt6-base-dev qt6-base-dev-tools xz-utils util-linux tcl
bash "$here/add-source-entry.sh"

cache=${VORTAK_CACHE:-$HOME/.cache/vortak}
src=$cache/src
mkdir -p "$src"

# libmicrohttpd (the control server) came later: a stage of its own, keyed on its version, this
# function's text and the toolchain, into win64-microhttpd-KEY/, so that the cache of the libraries
# below stayed valid. A static library: no DLL to ship.
microhttpd_stage()
{
  local version key prefix work
  version=$(apt-cache showsrc libmicrohttpd | awk '/^Version:/{print $2; exit}')
  [ -n "$version" ] || { echo "apt knows no source package libmicrohttpd: run apt-get update" >&2; exit 1; }
  key=$( (echo "libmicrohttpd=$version"; declare -f microhttpd_stage; cat "$root/cmake/mingw-w64-x86_64.cmake") \
    | sha256sum | cut -c1-12)
  prefix=$cache/win64-microhttpd-$key
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    return 0
  fi
  $check && return 1
  exec 8>"$cache/.lock-microhttpd-$key"
  flock 8
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    return 0
  fi
  work=$cache/work-microhttpd-$key
  rm -rf "$work" "$prefix"
  mkdir -p "$work" "$prefix"
  (cd "$src" && [ -n "$(ls libmicrohttpd_*.dsc 2>/dev/null)" ] || apt-get source --download-only -qq libmicrohttpd >&2)
  (cd "$work" && dpkg-source --no-check -x "$(ls "$src"/libmicrohttpd_*.dsc | tail -1)" libmicrohttpd >&2)
  echo "Windows libraries: building libmicrohttpd into $prefix" >&2
  # Plain HTTP only (TLS is a reverse proxy's), no documentation, examples or translations.
  (cd "$work/libmicrohttpd" && ./configure -q --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix \
    --prefix="$prefix" --disable-shared --enable-static --disable-https --disable-doc --disable-examples \
    --disable-curl --disable-nls >&2 && make -s "$jobs" >&2 && make -s install >&2)
  touch "$prefix/.complete"
  rm -rf "$work"
  echo "$prefix"
}
if $microhttpd; then
  microhttpd_stage
  exit $?
fi
packages=(zlib libsodium curl sqlite3 qt6-base qt6-charts)
versions=""
for p in "${packages[@]}"; do
  v=$(apt-cache showsrc "$p" | awk '/^Version:/{print $2; exit}')
  [ -n "$v" ] || { echo "apt knows no source package $p: run apt-get update" >&2; exit 1; }
  versions+="$p=$v "
done
toolchain=$root/cmake/mingw-w64-x86_64.cmake
key=$( (echo "$versions"; sed -n '/^# Build steps/,$p' "$0"; cat "$toolchain") | sha256sum | cut -c1-12)
prefix=$cache/win64-deps-$key
if [ -f "$prefix/.complete" ]; then
  $check || echo "Windows libraries: the cache $prefix is complete, reused"
  echo "$prefix"
  exit 0
fi
$check && exit 1
# Two builds of the same key at once would wipe each other's work: the second waits, then reuses.
exec 9>"$cache/.lock-$key"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# Build steps: what they do decides the key, so that a change here builds anew.
work=$cache/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
host=x86_64-w64-mingw32

unpack() # package → prints the unpacked folder
{
  (cd "$src" && [ -n "$(ls "$1"_*.dsc 2>/dev/null)" ] || apt-get source --download-only -qq "$1" >&2)
  local dsc
  dsc=$(ls "$src/$1"_*.dsc | tail -1)
  (cd "$work" && dpkg-source --no-check -x "$dsc" "$1" >&2)
  echo "$work/$1"
}

echo "Windows libraries: building into $prefix (qtbase takes about 46 CPU-minutes, Qt Charts 7)"

d=$(unpack zlib)
cmake -S "$d" -B "$work/zlib-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
# Debian's tarball lacks win32/ (the DLL's resource file): the static library is all we need.
cmake --build "$work/zlib-build" --target zlibstatic -- "$jobs" >/dev/null
mkdir -p "$prefix/include" "$prefix/lib"
cp "$d/zlib.h" "$work/zlib-build/zconf.h" "$prefix/include/"
cp "$work/zlib-build/libzlibstatic.a" "$prefix/lib/libz.a"

d=$(unpack libsodium)
# Debian's tarball carries no configure script.
(cd "$d" && autoreconf -fi >/dev/null 2>&1 && ./configure -q --host=$host --prefix="$prefix" \
  --disable-shared --enable-static >/dev/null && make -s "$jobs" >/dev/null && make -s install >/dev/null)

d=$(unpack curl)
cmake -S "$d" -B "$work/curl-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBPSL=OFF -DCURL_USE_LIBSSH2=OFF \
  -DUSE_LIBIDN2=OFF -DCURL_DISABLE_LDAP=ON -DCURL_ZLIB=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
  -DBUILD_SHARED_LIBS=ON >/dev/null
cmake --build "$work/curl-build" -- "$jobs" >/dev/null
cmake --install "$work/curl-build" >/dev/null

d=$(unpack sqlite3)
# Debian ships the source tree, not the amalgamation: a native configure makes sqlite3.c (with
# tclsh), then the one file is cross-compiled into a static library FindSQLite3 takes.
mkdir -p "$work/sqlite-build"
(cd "$work/sqlite-build" && "$d/configure" -q --disable-tcl >/dev/null && make -s "$jobs" sqlite3.c >/dev/null)
$host-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -c "$work/sqlite-build/sqlite3.c" -o "$work/sqlite-build/sqlite3.o"
$host-ar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite-build/sqlite3.o"
cp "$work/sqlite-build/sqlite3.h" "$d/src/sqlite3ext.h" "$prefix/include/"

d=$(unpack qt6-base)
# Debian strips src/3rdparty/wintab (tablet events off); OpenGL off through its input; with
# Direct2D off, DirectWrite 3 fails to link in 6.4.2.
cmake -S "$d" -B "$work/qtbase-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DBUILD_WITH_PCH=OFF \
  -DFEATURE_tabletevent=OFF -DFEATURE_androiddeployqt=OFF -DINPUT_opengl=no \
  -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_openssl=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF \
  -DFEATURE_opengl=OFF >"$work/qtbase-configure.log" 2>&1 || {
  tail -40 "$work/qtbase-configure.log" >&2
  exit 1
}
cmake --build "$work/qtbase-build" -- "$jobs" >"$work/qtbase-build.log" 2>&1 || {
  tail -40 "$work/qtbase-build.log" >&2
  exit 1
}
cmake --install "$work/qtbase-build" >/dev/null

d=$(unpack qt6-charts)
# Built by the cross qtbase just installed; without Qt Quick or OpenGL there, only the widgets
# library is made, as a DLL like qtbase's.
cmake -S "$d" -B "$work/qtcharts-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DBUILD_WITH_PCH=OFF >"$work/qtcharts-configure.log" 2>&1 || {
  tail -40 "$work/qtcharts-configure.log" >&2
  exit 1
}
cmake --build "$work/qtcharts-build" -- "$jobs" >"$work/qtcharts-build.log" 2>&1 || {
  tail -40 "$work/qtcharts-build.log" >&2
  exit 1
}
cmake --install "$work/qtcharts-build" >/dev/null

touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
