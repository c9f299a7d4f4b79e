#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# N headless accounts side by side, as N instances of the user unit: `vortak --headless --config
# DIR_i/config.ini` each, each its own account and user id with the stored settings of
# headless-run.sh, all against one vortak-sim. Once all have logged in it waits 5 minutes, then
# prints their total resident memory and CPU use and the average per account. Every process it
# started and its folder are removed on the way out, Ctrl-C included. Exit code 1 when it cannot
# measure (the server does not start, an account does not log in, a program ends).
#   bench/many-accounts.sh N [--seconds S]     # S = 300 by default
set -euo pipefail
cd "$(dirname "$0")/.."
count=
seconds=300
while [ $# -gt 0 ]; do
  case $1 in
  --seconds) seconds=${2:?--seconds needs a number}; shift 2 ;;
  [1-9]*) count=$1; shift ;;
  *) count= ; break ;;
  esac
done
[ -n "$count" ] || { echo "usage: $0 N [--seconds S]" >&2; exit 2; }
# Long enough for N starts on a loaded machine; VORTAK_BENCH_LOGIN_TIMEOUT to change it.
login_timeout=${VORTAK_BENCH_LOGIN_TIMEOUT:-$((30 + count))}
# shellcheck source=bench/headless-common.sh
. bench/headless-common.sh

hb_build
hb_start_sim
dirs=()
for i in $(seq 1 "$count"); do
  dirs+=("$hb_tmp/account-$i")
  hb_write_account "${dirs[-1]}" "Игрок $i" $((2000000 + i))
done
for dir in "${dirs[@]}"; do hb_start_headless "$dir"; done
pids=("${hb_pids[@]}")

deadline=$((SECONDS + login_timeout))
waiting=$count
while [ "$waiting" -gt 0 ]; do
  [ "$SECONDS" -lt "$deadline" ] || hb_fail "$waiting of $count accounts not logged in within ${login_timeout} s"
  waiting=0
  for i in "${!dirs[@]}"; do
    hb_logged_in "${dirs[$i]}" "${pids[$i]}" || waiting=$((waiting + 1))
  done
  [ "$waiting" -eq 0 ] || sleep 0.2
done
logins=$SECONDS

begin_ns=$(hb_now_ns)
begin_ticks=$(hb_cpu_ticks "${pids[@]}")
sim_begin=$(hb_cpu_ticks "$hb_sim_pid")
lines_before=$(cat "${dirs[@]/%//journal.txt}" | wc -l)
# A look every 10 s: every program still running, and the highest total resident memory seen.
peak_total=0
end_at=$((begin_ns + seconds * 1000000000))
while [ "$(hb_now_ns)" -lt "$end_at" ]; do
  left=$(((end_at - $(hb_now_ns)) / 1000000))
  hb_sleep "$(awk -v ms="$left" 'BEGIN { printf "%.3f", (ms < 10000 ? ms : 10000) / 1000 }')"
  for i in "${!pids[@]}"; do
    kill -0 "${pids[$i]}" 2>/dev/null || hb_fail "account $((i + 1)) ended during the measurement: $(tail -n 3 "${dirs[$i]}/journal.txt")"
  done
  total=$(hb_status_kib VmRSS "${pids[@]}")
  [ "$total" -le "$peak_total" ] || peak_total=$total
done
end_ticks=$(hb_cpu_ticks "${pids[@]}")
end_ns=$(hb_now_ns)
rss=$(hb_status_kib VmRSS "${pids[@]}")
hwm=$(hb_status_kib VmHWM "${pids[@]}")
pss=$(hb_pss_kib "${pids[@]}")
sim_end=$(hb_cpu_ticks "$hb_sim_pid")
sim_rss=$(hb_status_kib VmRSS "$hb_sim_pid")
lines=$(($(cat "${dirs[@]/%//journal.txt}" | wc -l) - lines_before))

ns=$((end_ns - begin_ns))
ticks=$((end_ticks - begin_ticks))
each() { awk -v value="$1" -v n="$count" 'BEGIN { printf "%.1f", value / n / 1024 }'; }
echo "$count accounts of vortak --headless against one vortak-sim (distinct user ids 2000001–$((2000000 + count))); $(hb_machine)"
echo "  all logged in within $logins s of the first start; then $(awk -v ns="$ns" 'BEGIN { printf "%.1f", ns / 1e9 }') s:"
echo "  resident memory at the end: VmRSS total $(hb_mib "$rss") MiB, $(each "$rss") MiB per account;" \
  "highest total seen $(hb_mib "$peak_total") MiB; peaks (VmHWM) total $(hb_mib "$hwm") MiB, $(each "$hwm") MiB per account"
if [ -n "$pss" ]; then
  echo "  proportional (Pss, shared pages split among the processes): total $(hb_mib "$pss") MiB, $(each "$pss") MiB per account"
fi
percent=$(hb_percent "$ticks" "$ns")
echo "  CPU: total $(hb_ms "$ticks") ms = $percent % of one core; per account" \
  "$(awk -v p="$percent" -v n="$count" 'BEGIN { printf "%.3f", p / n }') %" \
  "($(awk -v ms="$(hb_ms "$ticks")" -v n="$count" 'BEGIN { printf "%.0f", ms / n }') ms)"
echo "  the stand-in server: CPU $(hb_ms $((sim_end - sim_begin))) ms = $(hb_percent $((sim_end - sim_begin)) "$ns") % of one core, VmRSS $(hb_mib "$sim_rss") MiB"
echo "  journal lines in that time: $lines in all"
