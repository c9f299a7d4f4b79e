#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the package that scripts/build-deb.sh made: its desktop entry and metainfo validate,
# lintian finds no error, and it installs with apt-get into a pristine Debian 12 root made by
# debootstrap, where the program answers. Not on this machine: its packages would hide a missing
# Depends. Everything stays under build-deb/; the pristine root is made once and copied per check.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-package.sh
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

deb=$(ls build-deb/vortak_*.deb)
work=build-deb/check
rm -rf "$work/files"
mkdir -p "$work/files"
dpkg-deb -x "$deb" "$work/files"
desktop-file-validate "$work"/files/usr/share/applications/*.desktop
appstreamcli validate --no-net "$work"/files/usr/share/metainfo/*.metainfo.xml
lintian --fail-on error "$deb"

base=$PWD/$work/debootstrap
root=$PWD/$work/root
if [ ! -x "$base/bin/bash" ]; then
  mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  [ -n "$mirror" ] || mirror=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
  [ -n "$mirror" ] || mirror=http://deb.debian.org/debian
  SECONDS=0
  $SUDO rm -rf "$base"
  $SUDO debootstrap --variant=minbase bookworm "$base" "$mirror" >"$work/debootstrap.log"
  echo "check-deb: debootstrap took ${SECONDS}s"
fi

unmount() {
  for m in "$root/dev" "$root/proc"; do
    mountpoint -q "$m" && $SUDO umount -l "$m"
  done
  return 0
}
trap unmount EXIT
unmount
# Never remove the root while /dev is bound into it.
if mountpoint -q "$root/dev" || mountpoint -q "$root/proc"; then
  echo "check-deb: $root is still mounted" >&2
  exit 1
fi
$SUDO rm -rf "$root"
$SUDO cp -a "$base" "$root"
$SUDO cp /etc/resolv.conf "$root/etc/resolv.conf"
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  $SUDO cp /etc/apt/sources.list.d/debian.sources "$root/etc/apt/sources.list.d/"
  $SUDO rm -f "$root/etc/apt/sources.list"
fi
$SUDO mount -t proc proc "$root/proc"
$SUDO mount --bind /dev "$root/dev"
$SUDO cp "$deb" "$root/tmp/"
in_root() { $SUDO chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "$@"; }
SECONDS=0
in_root apt-get update -qq
in_root sh -c 'apt-get install -y -qq /tmp/vortak_*.deb >/tmp/apt.log 2>&1 || { cat /tmp/apt.log; exit 1; }'
echo "check-deb: apt-get install took ${SECONDS}s"
in_root vortak --version
# Without a display it runs as the user unit does (offscreen), and the desktop's platform plug-in
# loads with all its libraries: it gets as far as looking for the X display, which the program
# reports in its own line (a plug-in that does not load ends in Qt's words instead).
# An account on servers that refuse: the service keeps trying its login and runs on (with no
# account it ends at once, exit 2).
in_root sh -c 'mkdir -p /tmp/vortak-check && printf "[programmSettings]\nlastLogin=check\nserver1=127.0.0.1:1\n[check]\nid=1\nauth=k\n" >/tmp/vortak-check/config.ini'
in_root sh -c 'timeout 5 vortak --headless --config /tmp/vortak-check/config.ini; [ $? -eq 124 ]' \
  || { echo "check-deb: vortak --headless does not run in the pristine root" >&2; exit 1; }
in_root sh -c 'QT_QPA_PLATFORM=xcb DISPLAY=:99 timeout 5 vortak 2>&1 | grep -qF "не удалось подключиться к :99"' 2>/dev/null \
  || { echo "check-deb: Qt's xcb platform plug-in does not load in the pristine root" >&2; exit 1; }
unmount
$SUDO rm -rf "$root"
echo "check-deb: $deb passed"
