#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What one headless account costs: `vortak --headless --config FILE` (as the user unit runs it)
# against the stand-in server in a process of its own, the account's stored settings switching on
# auto-execution, the mission walk and the boss watch. From the login on it waits 60 s, then prints
# the program's resident memory (VmRSS, peak VmHWM) and its CPU use over those seconds (user +
# system time of /proc/PID/stat) against the targets. Exit code 1 when it cannot measure.
#   bench/headless-run.sh [--seconds S]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60
login_timeout=${VORTAK_BENCH_LOGIN_TIMEOUT:-30}
while [ $# -gt 0 ]; do
  case $1 in
  --seconds) seconds=${2:?--seconds needs a number}; shift 2 ;;
  *) echo "usage: $0 [--seconds S]" >&2; exit 2 ;;
  esac
done
# shellcheck source=bench/headless-common.sh
. bench/headless-common.sh
target_mib=24
target_percent=0.2

hb_build
hb_start_sim
account=$hb_tmp/account
hb_write_account "$account" "Бенч" 2000001
started=$(hb_now_ns)
hb_start_headless "$account"
pid=${hb_pids[0]}

deadline=$((SECONDS + login_timeout))
until hb_logged_in "$account" "$pid"; do
  [ "$SECONDS" -lt "$deadline" ] || hb_fail "no login within ${login_timeout} s; the journal: $(tail -n 3 "$account/journal.txt")"
  sleep 0.05
done
# The window begins at the login, so the session's start (friend list, stored settings, the first
# steps of the timers) is inside it.
begin_ns=$(hb_now_ns)
begin_ticks=$(hb_cpu_ticks "$pid")
begin_rss=$(hb_status_kib VmRSS "$pid")
sim_begin=$(hb_cpu_ticks "$hb_sim_pid")

hb_sleep "$seconds"
kill -0 "$pid" 2>/dev/null || hb_fail "vortak --headless ended during the measurement: $(tail -n 3 "$account/journal.txt")"
end_ticks=$(hb_cpu_ticks "$pid")
end_ns=$(hb_now_ns)
rss=$(hb_status_kib VmRSS "$pid")
hwm=$(hb_status_kib VmHWM "$pid")
sim_end=$(hb_cpu_ticks "$hb_sim_pid")
lines=$(sed '1,/^Из друзей /d' "$account/journal.txt" | wc -l)
executable=$(readlink "/proc/$pid/exe" 2>/dev/null || echo "?")

cpu_percent=$(hb_percent $((end_ticks - begin_ticks)) $((end_ns - begin_ns)))
verdict() { awk -v value="$1" -v target="$2" 'BEGIN { print (value <= target) ? "met" : "NOT met" }'; }
echo "vortak --headless, one account against vortak-sim, auto-execution, mission walk and boss watch on; $(hb_machine)"
echo "  PID $pid, executable $executable"
echo "  start to the session's start: $(awk -v ns=$((begin_ns - started)) 'BEGIN { printf "%.2f", ns / 1e9 }') s, CPU $(hb_ms "$begin_ticks") ms"
echo "  $(awk -v ns=$((end_ns - begin_ns)) 'BEGIN { printf "%.1f", ns / 1e9 }') s from the login on:"
echo "  resident memory: VmRSS $(hb_mib "$rss") MiB at the end ($(hb_mib "$begin_rss") MiB at the login), peak VmHWM $(hb_mib "$hwm") MiB;" \
  "target <= $target_mib MiB: $(verdict "$(hb_mib "$rss")" "$target_mib")"
echo "  CPU: $(hb_ms $((end_ticks - begin_ticks))) ms = $cpu_percent % of one core; target <= $target_percent %: $(verdict "$cpu_percent" "$target_percent")"
echo "  journal lines after the login: $lines; the stand-in server's CPU: $(hb_ms $((sim_end - sim_begin))) ms"
