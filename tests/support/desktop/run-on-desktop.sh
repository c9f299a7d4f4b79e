#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test on a desktop of its own: Xvfb on a free display, openbox as the window manager and
# trayer as the notification area, so the windows meet what a player's desktop does to them.
# A missing piece is a failure, not a skip: a test that never sees a desktop proves nothing.
#   run-on-desktop.sh TEST [ARGS...]
set -euo pipefail
for tool in Xvfb openbox trayer xwininfo xprop xdotool; do
  command -v "$tool" >/dev/null || { echo "run-on-desktop: $tool missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

pids=()
dir=$(mktemp -d)
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap cleanup EXIT

# -displayfd: the server picks a free display itself and writes its number once it listens.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$dir/display" ] && break
  sleep 0.05
done
[ -s "$dir/display" ] || { echo "run-on-desktop: Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$dir/display")"

HOME="$dir" openbox --sm-disable >"$dir/openbox.log" 2>&1 &
pids+=($!)
# openbox has taken over once the root window names it as the managing window.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' \
  || { echo "run-on-desktop: openbox did not start" >&2; cat "$dir/openbox.log" >&2; exit 1; }

trayer --edge bottom --align right --widthtype pixel --width 120 >"$dir/trayer.log" 2>&1 &
pids+=($!)

# The test waits for the notification area itself (it may take a moment to claim the selection).
QT_QPA_PLATFORM=xcb "$@"
