#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The tools that build the package (cpack's DEB generator needs file and dpkg-shlibdeps), check it
# (scripts/check-deb.sh) and make the README's screenshots (scripts/make-screenshots.sh); not needed
# to build or run Vortak.
set -euo pipefail
PACKAGES=(file dpkg-dev lintian desktop-file-utils appstream debootstrap xvfb xauth)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
