#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the README's screenshots (docs/screenshots/*.png) from the demo under a virtual X screen
# with openbox and a tray (trayer), with throw-away per-user folders: run it again after a window
# changed. The control page's comes from its browser test, which writes it into the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/setup-package.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"${VORTAK_JOBS:-6}" --target vortak-screenshots vortak
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home DBUS_SESSION_BUS_ADDRESS=disabled: \
  bash tests/support/desktop/run-on-desktop.sh build/tools/vortak-screenshots docs/screenshots
node tests/browser/control-page.test.mjs --program build/src/vortak --screenshot build/control-page.png
cp build/control-page.png docs/screenshots/control-page.png
