#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian 12 package that building, testing and running Vortak needs.
# Idempotent: when everything is already there it only asks dpkg and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git clang-format-14 clang-tidy-14
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n
  qt6-charts-dev libqt6opengl6-dev # Qt6Charts' CMake files need Qt6OpenGL's, which Debian's package lacks
  librsvg2-bin icoutils
  libcurl4-openssl-dev zlib1g-dev
  libsqlite3-dev # the local history
  libmicrohttpd-dev # the service's control server (src/web)
  libicu-dev # only for TestNameFolding, which checks the name matching against ICU's folding
  qtkeychain-qt6-dev libsecret-1-0 libsodium-dev
  dbus gnome-keyring
  libbenchmark-dev
  clang-14 libclang-rt-14-dev
  fonts-dejavu-core
  xvfb openbox trayer icewm x11-utils xdotool # TestDesktopWindows: an X server, two window managers, a tray
  chromium # the control page's browser test (tests/browser/), driven by playwright-core from npm
)
# The browser test runs on the machine's Node.js and npm; Debian's only where there is none.
command -v node >/dev/null || PACKAGES+=(nodejs)
command -v npm >/dev/null || PACKAGES+=(npm)
# Not dbus-x11: with it, a program started without a session bus under X makes D-Bus start one
# by itself, and the keyring's password prompt then pops up for a key that is sealed anyway.

bash "$(dirname "$0")/install-missing.sh" "${PACKAGES[@]}"

# The browser test's one module, as its committed lock pins it; again only when the lock changed.
# playwright-core 1.61 is the last that runs on Debian 12's Node.js 18 (1.62 asks for 20).
browser_tests="$(dirname "$0")/../tests/browser"
if ! cmp -s "$browser_tests/package-lock.json" "$browser_tests/node_modules/.vortak-installed-lock"; then
  # Node.js trusts only its own list of authorities: the system's store (with any authority the
  # machine adds, such as a proxy's) is added where Debian keeps it.
  ca=/etc/ssl/certs/ca-certificates.crt
  (cd "$browser_tests" && { [ -f "$ca" ] && export NODE_EXTRA_CA_CERTS=${NODE_EXTRA_CA_CERTS:-$ca}; true; } &&
    npm ci --no-audit --no-fund --loglevel=error)
  cp "$browser_tests/package-lock.json" "$browser_tests/node_modules/.vortak-installed-lock"
fi
