#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs CTest inside a D-Bus session with an unlocked, throw-away login keyring.
set -euo pipefail
build=$1
keyring_home=$(mktemp -d)
trap 'rm -rf "$keyring_home"' EXIT
export VORTAK_KEYRING_HOME="$keyring_home"
if command -v gnome-keyring-daemon >/dev/null; then
  HOME="$keyring_home" XDG_DATA_HOME="$keyring_home/.local/share" \
    gnome-keyring-daemon --unlock --components=secrets <<<"" >/dev/null 2>&1 || true
fi
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)" --timeout 300
