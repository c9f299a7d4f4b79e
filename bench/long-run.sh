#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The demo for a long while (default 60 minutes) with auto-execution, the mission walk and the boss
# watch switched on by the account's stored settings, run as the user unit runs it (--headless).
# Once a minute it records the resident memory and the CPU time used; at the end it prints the growth
# of the resident memory after the first ten minutes and the average CPU use of one core.
#   bench/long-run.sh [MINUTES] [OUT.csv]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-60}
out=${2:-build/long-run.csv}
cmake --build build -j"${VORTAK_JOBS:-6}" --target vortak >/dev/null

home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
demo=$home/data/Vortak/demo
mkdir -p "$demo"
# The five bosses that need no key, each more often than the demo's five battles a day: about an
# hour of battles for the watch (the lines past a limit are passed over at once).
queue=$demo/bosses.txt
for i in $(seq 1 10); do printf 'Кирпич - 1\nСизый - 1\nМахно - 1\nЛютый - 1\nШайба - 1\n'; done >"$queue"
cat >"$demo/config.ini" <<INI
[programmSettings]
lastLogin=Демо
[Демо]
id=100500
auth=demo-key
saveLoadSettings=1
actions=1111111
doPrison=111
loadBossList=1
bossListPath=$queue
INI

XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home DBUS_SESSION_BUS_ADDRESS=disabled: \
  build/src/vortak --headless --demo >"$home/journal.txt" 2>&1 &
pid=$!
ticks=$(getconf CLK_TCK)
echo "minute,rss_kib,cpu_seconds,log_bytes" >"$out"
sample() {
  local rss cpu
  rss=$(awk '/^VmRSS:/{print $2}' "/proc/$pid/status")
  cpu=$(awk -v t="$ticks" '{printf "%.2f", ($14 + $15) / t}' "/proc/$pid/stat")
  echo "$1,$rss,$cpu,$(stat -c %s "$demo/vortak.log" 2>/dev/null || echo 0)" >>"$out"
}
sleep 5
sample 0
for m in $(seq 1 "$minutes"); do
  sleep 60
  kill -0 "$pid" 2>/dev/null || { echo "long-run: vortak ended after $m minutes" >&2; tail "$home/journal.txt" >&2; exit 1; }
  sample "$m"
done
kill -TERM "$pid"
wait "$pid" || true
awk -F, -v m="$minutes" 'NR > 1 { rss[$1] = $2; cpu[$1] = $3; logb[$1] = $4 }
  END {
    base = (m >= 10) ? 10 : 0
    printf "resident memory: %d KiB at minute %d, %d KiB at minute %d (%+.1f %%)\n", rss[base], base, rss[m], m, 100 * (rss[m] - rss[base]) / rss[base]
    printf "CPU: %.1f s in %d minutes = %.2f %% of one core on average\n", cpu[m] - cpu[0], m, 100 * (cpu[m] - cpu[0]) / (60 * m)
    printf "log file: %d bytes\n", logb[m]
  }' "$out"
echo "long-run: samples in $out; journal lines: $(wc -l <"$home/journal.txt")"
grep -c "Успешно напали\|Все боссы завалены\|Автовыполнение\|движух" "$home/journal.txt" || true
