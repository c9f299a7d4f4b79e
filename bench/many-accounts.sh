#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# N headless accounts, played two ways against one vortak-sim, one way after the other:
# - processes: N instances of the user unit, `vortak --headless --config DIR_i/config.ini` each, each
#   its own account and user id with the stored settings of headless-run.sh;
# - one: one service, `vortak-headless --headless --config FILE --all-accounts`, whose FILE holds
#   the N accounts (the same settings, loginSpacing in [programmSettings]).
# For each N and way: once all have logged in it waits S seconds, then prints the resident memory
# and CPU use, in all and per account. At the end, a table of both ways side by side with their
# ratio, what an account costs the one service (from the difference to one account), and, in the
# one service alone, what one account with a friend list of 10,000 costs. Every run plays user ids
# of its own, so each account is a fresh player of the stand-in server. Every process it started
# and its folder are removed on the way out, Ctrl-C included. Exit code 1 when it cannot measure
# (the server does not start, an account does not log in, a program ends).
#   bench/many-accounts.sh [N...] [--seconds S] [--mode both|processes|one] [--no-big]
#     N: 1 10 50 by default; S = 300 by default; --no-big leaves out the 10,000-friend account
# VORTAK_BENCH_LOGIN_SPACING: the service's loginSpacing (1 s by default).
set -euo pipefail
cd "$(dirname "$0")/.."
counts=()
seconds=300
mode=both
big=1
usage() {
  echo "usage: $0 [N...] [--seconds S] [--mode both|processes|one] [--no-big]" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case $1 in
  --seconds) seconds=${2:?--seconds needs a number}; shift 2 ;;
  --mode) mode=${2:?--mode needs both, processes or one}; shift 2 ;;
  --no-big) big=0; shift ;;
  [1-9]*) counts+=("$1"); shift ;;
  *) usage ;;
  esac
done
case $mode in both | processes | one) ;; *) usage ;; esac
[ "${#counts[@]}" -gt 0 ] || counts=(1 10 50)
for count in "${counts[@]}"; do
  [[ $count =~ ^[1-9][0-9]*$ ]] && [ "$count" -le 9999 ] || usage
done
[ "$mode" != processes ] || big=0
spacing=${VORTAK_BENCH_LOGIN_SPACING:-1}
big_friends=10000
big_id=3999999
# shellcheck source=bench/headless-common.sh
. bench/headless-common.sh

hb_build
hb_start_sim --friends "$big_id:$big_friends"
echo "many-accounts.sh: counts ${counts[*]}, $seconds s each, mode $mode; $(hb_machine)"

# Figures by "MODE:N" (MODE processes, one or big).
declare -A f_rss f_hwm f_peak f_pss f_ticks f_ns f_logins f_lines f_sim_ticks f_sim_rss
run=0

# hb_logged_in for every account folder of a processes run; counts those not yet in waiting.
processes_waiting() {
  local i
  waiting=0
  for i in "${!dirs[@]}"; do
    hb_logged_in "${dirs[$i]}" "${pids[$i]}" || waiting=$((waiting + 1))
  done
}

# The one service: an account has logged in when its log (vortak-NAME.log, or vortak.log when it is
# the only one) holds the start of its session.
service_waiting() {
  local dir=${dirs[0]} log started=0
  if grep -qs "Вход не удался" "$dir/journal.txt"; then
    tail -n 5 "$dir/journal.txt" >&2
    hb_fail "a login failed ($dir/config.ini)"
  fi
  if ! kill -0 "${pids[0]}" 2>/dev/null; then
    tail -n 5 "$dir/journal.txt" >&2
    hb_fail "vortak-headless --all-accounts ended before every login ($dir/config.ini)"
  fi
  local logs=("$dir"/vortak-*.log)
  [ "$accounts" -gt 1 ] || logs+=("$dir/vortak.log")
  for log in "${logs[@]}"; do
    grep -qs "Из друзей " "$log" && started=$((started + 1))
  done
  waiting=$((accounts - started))
}

# measure KEY WAITING_FUNCTION: waits for every login, then S seconds of the programs in pids; the
# figures go under KEY.
measure() {
  local key=$1 waiting_function=$2 login_timeout deadline begin_ns begin_ticks sim_begin lines_before
  local peak_total=0 end_at left i total end_ticks end_ns
  # Long enough for N starts on a loaded machine and the service's spaced logins.
  login_timeout=${VORTAK_BENCH_LOGIN_TIMEOUT:-$((30 + accounts * (spacing + 1)))}
  local started=$SECONDS
  deadline=$((SECONDS + login_timeout))
  waiting=$accounts
  while true; do
    "$waiting_function"
    [ "$waiting" -gt 0 ] || break
    [ "$SECONDS" -lt "$deadline" ] || hb_fail "$key: $waiting of $accounts accounts not logged in within ${login_timeout} s"
    sleep 0.2
  done
  f_logins[$key]=$((SECONDS - started))

  begin_ns=$(hb_now_ns)
  begin_ticks=$(hb_cpu_ticks "${pids[@]}")
  sim_begin=$(hb_cpu_ticks "$hb_sim_pid")
  lines_before=$(cat "${dirs[@]/%//journal.txt}" | wc -l)
  # A look every 10 s: every program still running, and the highest total resident memory seen.
  end_at=$((begin_ns + seconds * 1000000000))
  while [ "$(hb_now_ns)" -lt "$end_at" ]; do
    left=$(((end_at - $(hb_now_ns)) / 1000000))
    hb_sleep "$(awk -v ms="$left" 'BEGIN { printf "%.3f", (ms < 10000 ? ms : 10000) / 1000 }')"
    for i in "${!pids[@]}"; do
      kill -0 "${pids[$i]}" 2>/dev/null || hb_fail "$key: program $((i + 1)) ended during the measurement: $(tail -n 3 "${dirs[$i]}/journal.txt")"
    done
    total=$(hb_status_kib VmRSS "${pids[@]}")
    [ "$total" -le "$peak_total" ] || peak_total=$total
  done
  end_ticks=$(hb_cpu_ticks "${pids[@]}")
  end_ns=$(hb_now_ns)
  f_rss[$key]=$(hb_status_kib VmRSS "${pids[@]}")
  f_hwm[$key]=$(hb_status_kib VmHWM "${pids[@]}")
  f_peak[$key]=$peak_total
  f_pss[$key]=$(hb_pss_kib "${pids[@]}")
  f_sim_ticks[$key]=$(($(hb_cpu_ticks "$hb_sim_pid") - sim_begin))
  f_sim_rss[$key]=$(hb_status_kib VmRSS "$hb_sim_pid")
  f_lines[$key]=$(($(cat "${dirs[@]/%//journal.txt}" | wc -l) - lines_before))
  f_ns[$key]=$((end_ns - begin_ns))
  f_ticks[$key]=$((end_ticks - begin_ticks))
  hb_stop "${pids[@]}"
}

each() { awk -v value="$1" -v n="$2" 'BEGIN { printf "%.2f", value / n / 1024 }'; }
seconds_of() { awk -v ns="$1" 'BEGIN { printf "%.1f", ns / 1e9 }'; }

# report KEY N WHAT: the figures of one run.
report() {
  local key=$1 n=$2 what=$3 percent
  percent=$(hb_percent "${f_ticks[$key]}" "${f_ns[$key]}")
  echo "$what"
  echo "  all logged in within ${f_logins[$key]} s of the start; then $(seconds_of "${f_ns[$key]}") s:"
  echo "  resident memory at the end: VmRSS total $(hb_mib "${f_rss[$key]}") MiB, $(each "${f_rss[$key]}" "$n") MiB per account;" \
    "highest total seen $(hb_mib "${f_peak[$key]}") MiB; peaks (VmHWM) total $(hb_mib "${f_hwm[$key]}") MiB"
  if [ -n "${f_pss[$key]}" ]; then
    echo "  proportional (Pss, shared pages split among the processes): total $(hb_mib "${f_pss[$key]}") MiB, $(each "${f_pss[$key]}" "$n") MiB per account"
  fi
  echo "  CPU: total $(hb_ms "${f_ticks[$key]}") ms = $percent % of one core; per account" \
    "$(awk -v p="$percent" -v n="$n" 'BEGIN { printf "%.3f", p / n }') %"
  echo "  the stand-in server: CPU $(hb_ms "${f_sim_ticks[$key]}") ms = $(hb_percent "${f_sim_ticks[$key]}" "${f_ns[$key]}") % of one core," \
    "VmRSS $(hb_mib "${f_sim_rss[$key]}") MiB (players so far included)"
  echo "  journal lines in that time: ${f_lines[$key]} in all"
}

# run_processes N: N programs of one account each.
run_processes() {
  local n=$1 i base
  run=$((run + 1))
  base=$((2000000 + run * 10000))
  dirs=() pids=() accounts=$n
  for i in $(seq 1 "$n"); do
    dirs+=("$hb_tmp/processes-$n/account-$i")
    hb_write_account "${dirs[-1]}" "Игрок $i" $((base + i))
  done
  for i in "${!dirs[@]}"; do
    hb_start_headless "${dirs[$i]}"
    pids+=("${hb_pids[-1]}")
  done
  measure "processes:$n" processes_waiting
  report "processes:$n" "$n" "$n accounts of vortak --headless, a process each (user ids $((base + 1))–$((base + n)))"
}

# run_service KEY N [ID]: one service over a file of N accounts; with ID, the one account has that id.
run_service() {
  local key=$1 n=$2 id=${3:-} i base dir
  run=$((run + 1))
  base=$((2000000 + run * 10000))
  dir=$hb_tmp/service-${key/:/-}
  mkdir -p "$dir"
  {
    printf '[programmSettings]\nlastLogin=Игрок 1\nloginSpacing=%s\n' "$spacing"
    hb_servers
    for i in $(seq 1 "$n"); do hb_account_section "Игрок $i" "${id:-$((base + i))}" "$dir/bosses-$i.txt"; done
  } >"$dir/config.ini"
  dirs=("$dir") pids=() accounts=$n
  hb_start_service "$dir"
  pids=("${hb_pids[-1]}")
  measure "$key" service_waiting
  if [ -n "$id" ]; then
    report "$key" "$n" "1 account of $big_friends friends in vortak-headless --all-accounts (user id $id)"
  else
    report "$key" "$n" "$n accounts in one vortak-headless --all-accounts, loginSpacing=$spacing (user ids $((base + 1))–$((base + n)))"
  fi
}

for count in "${counts[@]}"; do
  [ "$mode" = one ] || run_processes "$count"
  [ "$mode" = processes ] || run_service "one:$count" "$count"
done
[ "$big" = 0 ] || run_service big:1 1 "$big_id"

# The table: both ways side by side, and the ratio of the processes' figure to the service's.
mib() { [ -n "$1" ] && hb_mib "$1" || echo "—"; }
ratio() {
  if [ -n "$1" ] && [ -n "$2" ]; then
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else printf "—" }'
  else
    echo "—"
  fi
}
verdict() { awk -v value="$1" -v target="$2" 'BEGIN { print (value <= target) ? "met" : "NOT met" }'; }
echo
echo "summary ($seconds s each, one vortak-sim):"
echo "  | accounts | processes: VmRSS / Pss / CPU | one service: VmRSS / Pss / CPU | ratio VmRSS / Pss / CPU |"
for count in "${counts[@]}"; do
  p=processes:$count o=one:$count
  pc=${f_ticks[$p]:+$(hb_percent "${f_ticks[$p]}" "${f_ns[$p]}")}
  oc=${f_ticks[$o]:+$(hb_percent "${f_ticks[$o]}" "${f_ns[$o]}")}
  echo "  | $count | $(mib "${f_rss[$p]:-}") MiB / $(mib "${f_pss[$p]:-}") MiB / ${pc:-—} % |" \
    "$(mib "${f_rss[$o]:-}") MiB / $(mib "${f_pss[$o]:-}") MiB / ${oc:-—} % |" \
    "$(ratio "${f_rss[$p]:-}" "${f_rss[$o]:-}") / $(ratio "${f_pss[$p]:-}" "${f_pss[$o]:-}") / $(ratio "${f_ticks[$p]:-}" "${f_ticks[$o]:-}") |"
done
if [ -n "${f_rss[one:1]:-}" ]; then
  one=${f_rss[one:1]}
  echo "  one service, one account: VmRSS $(hb_mib "$one") MiB; target <= 24 MiB: $(verdict "$(hb_mib "$one")" 24)"
  for count in "${counts[@]}"; do
    [ "$count" -gt 1 ] && [ -n "${f_rss[one:$count]:-}" ] || continue
    extra=$((${f_rss[one:$count]} - one))
    echo "  one service, $count accounts: VmRSS $(hb_mib "${f_rss[one:$count]}") MiB, $(hb_mib "$extra") MiB more than one account," \
      "$(awk -v kib="$extra" -v n=$((count - 1)) 'BEGIN { printf "%.0f", kib / n }') KiB per extra account" \
      "(target: <= 0.5 MiB: $(verdict "$(awk -v kib="$extra" -v n=$((count - 1)) 'BEGIN { printf "%.3f", kib / n / 1024 }')" 0.5))"
  done
  if [ -n "${f_rss[big:1]:-}" ]; then
    echo "  one service, one account of $big_friends friends: VmRSS $(hb_mib "${f_rss[big:1]}") MiB," \
      "$((${f_rss[big:1]} - one)) KiB more than the account of 100"
  fi
fi
for count in "${counts[@]}"; do
  [ -n "${f_ticks[processes:$count]:-}" ] && [ -n "${f_ticks[one:$count]:-}" ] || continue
  oc=$(hb_percent "${f_ticks[one:$count]}" "${f_ns[one:$count]}")
  pc=$(hb_percent "${f_ticks[processes:$count]}" "${f_ns[processes:$count]}")
  echo "  CPU with $count accounts: one service $oc %, the processes $pc %;" \
    "no more than the processes: $(verdict "$oc" "$pc"); the aim <= 1 %: $(verdict "$oc" 1)"
done
