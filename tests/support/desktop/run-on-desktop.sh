#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test on a desktop of its own: Xvfb on a free display, a window manager and a notification
# area, so the windows meet what a player's desktop does to them. openbox (with trayer for the
# tray) keeps a minimise box on every window whatever the window asks; icewm (whose task bar holds
# the tray) gives a window the buttons it asks for, as the big desktops and Windows do.
# A missing piece is a failure, not a skip: a test that never sees a desktop proves nothing.
#   run-on-desktop.sh [--wm openbox|icewm] TEST [ARGS...]
set -euo pipefail
wm=openbox
if [ "${1:-}" = --wm ]; then
  wm=$2
  shift 2
fi
case "$wm" in
  openbox) tools="openbox trayer" ;;
  icewm) tools="icewm" ;;
  *) echo "run-on-desktop: unknown window manager $wm" >&2; exit 1 ;;
esac
for tool in Xvfb $tools xwininfo xprop xdotool; do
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
# -noreset: by default the server resets when its last client leaves, and a client that connects
# meanwhile is refused. The xprop below that asks for the window manager is such a last client while
# the window manager is still starting (slowly, on a loaded machine): the window manager's own
# connection was then refused, and the wait below ran out.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
pids+=($!)
for _ in $(seq 200); do
  [ -s "$dir/display" ] && break
  sleep 0.05
done
[ -s "$dir/display" ] || { echo "run-on-desktop: Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$dir/display")"

if [ "$wm" = openbox ]; then
  HOME="$dir" openbox --sm-disable >"$dir/wm.log" 2>&1 &
else
  HOME="$dir" icewm >"$dir/wm.log" 2>&1 &
fi
wm_pid=$!
pids+=($wm_pid)
# The window manager has taken over once the root window names its managing window; one that has
# ended will never do so.
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$wm_pid" 2>/dev/null || break
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' \
  || { echo "run-on-desktop: $wm did not start" >&2; cat "$dir/wm.log" >&2; exit 1; }

if [ "$wm" = openbox ]; then
  trayer --edge bottom --align right --widthtype pixel --width 120 >"$dir/trayer.log" 2>&1 &
  pids+=($!)
fi

# The test waits for the notification area itself (it may take a moment to claim the selection).
QT_QPA_PLATFORM=xcb "$@"
