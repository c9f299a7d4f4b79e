#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The tools that build the package (cpack's DEB generator needs file and dpkg-shlibdeps), check it
# (scripts/check-deb.sh) and make the README's screenshots (scripts/make-screenshots.sh); not needed
# to build or run Vortak.
set -euo pipefail
PACKAGES=(file dpkg-dev lintian desktop-file-utils appstream debootstrap xvfb xauth)
bash "$(dirname "$0")/install-missing.sh" "${PACKAGES[@]}"
