# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by headless-run.sh and many-accounts.sh, from the repository's root: the stand-in server in
# a process of its own, accounts whose stored settings keep the session busy, `vortak --headless`
# started as the user unit starts it, the readings of /proc, and the clean-up of all of it.
# Everything started is ended by its own id; a process is measured by the id it was started with, so
# a headless program that execs another executable (keeping the id) is measured the same way.

hb_pids=()
hb_sim_pid=
hb_sleep_pid=
hb_tmp=$(mktemp -d)

hb_cleanup() {
  set +e
  local pid waited
  [ -n "$hb_sleep_pid" ] && kill "$hb_sleep_pid" 2>/dev/null
  for pid in "${hb_pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  # They end as systemctl stop ends them, saving what they write; a slow one is killed after 10 s.
  for waited in $(seq 1 100); do
    local alive=0
    for pid in "${hb_pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1 && break; done
    [ "$alive" = 0 ] && break
    [ "$waited" = 100 ] && for pid in "${hb_pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    sleep 0.1
  done
  [ -n "$hb_sim_pid" ] && kill -TERM "$hb_sim_pid" 2>/dev/null
  wait 2>/dev/null
  # VORTAK_BENCH_KEEP=1 keeps the accounts' folders (config.ini, journal.txt, vortak.log) to look at.
  if [ -n "${VORTAK_BENCH_KEEP:-}" ]; then
    rm -rf "$hb_tmp/data"
    echo "$(basename "$0"): the run's folder is kept: $hb_tmp" >&2
  else
    rm -rf "$hb_tmp"
  fi
}
trap hb_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

hb_fail() {
  echo "$(basename "$0"): $*" >&2
  exit 1
}

# Sleeps in a way that a signal interrupts at once (a plain sleep would hold the trap back).
hb_sleep() {
  sleep "$1" &
  hb_sleep_pid=$!
  wait "$hb_sleep_pid" || true
  hb_sleep_pid=
}

# The whole project, so that whatever executable the headless mode runs is built with it.
hb_build() {
  cmake --build build -j"${VORTAK_JOBS:-4}" >"$hb_tmp/build.txt" 2>&1 || {
    tail -n 30 "$hb_tmp/build.txt" >&2
    hb_fail "the build failed"
  }
}

# vortak-sim on a free port, ARGS added (--friends ID:N); sets hb_sim_address (127.0.0.1:PORT).
hb_start_sim() {
  build/sim/vortak-sim --port 0 "$@" >"$hb_tmp/sim.txt" 2>&1 &
  hb_sim_pid=$!
  local _
  for _ in $(seq 1 100); do
    hb_sim_address=$(sed -n 's/^vortak-sim listening on //p' "$hb_tmp/sim.txt")
    [ -n "$hb_sim_address" ] && return 0
    kill -0 "$hb_sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$hb_tmp/sim.txt" >&2
  hb_fail "the stand-in server did not start (build/sim/vortak-sim --port 0)"
}

# hb_write_account DIR NAME ID: DIR/config.ini with one account, the six servers at the stand-in
# server, and the account's stored settings on: the six actions marked with auto-execution, the
# mission walk eating presents, and the boss watch over a queue of the five bosses that need no
# key, ten times over (as long-run.sh). The key is in clear; the headless start seals it.
hb_write_account() {
  local dir=$1 name=$2 id=$3
  mkdir -p "$dir"
  {
    printf '[programmSettings]\nlastLogin=%s\n' "$name"
    hb_servers
    hb_account_section "$name" "$id" "$dir/bosses.txt"
  } >"$dir/config.ini"
}

# The six server keys of [programmSettings], all at the stand-in server.
hb_servers() {
  local number
  for number in 1 2 3 4 5 6; do printf 'server%d=%s\n' "$number" "$hb_sim_address"; done
}

# hb_account_section NAME ID BOSSFILE: the account's section with the stored settings above, on
# standard output; BOSSFILE is written with the queue.
hb_account_section() {
  local name=$1 id=$2 bosses=$3 number
  for number in $(seq 1 10); do printf 'Кирпич - 1\nСизый - 1\nМахно - 1\nЛютый - 1\nШайба - 1\n'; done >"$bosses"
  printf '[%s]\nid=%s\nauth=key-%s\nsaveLoadSettings=1\nactions=1111111\ndoPrison=111\n' "$name" "$id" "$id"
  printf 'loadBossList=1\nbossListPath=%s\n' "$bosses"
}

# hb_start_headless DIR: `vortak --headless --config DIR/config.ini` with per-user folders in the
# run's folder (shared by all accounts, as the user unit's are) and no session bus, its journal
# (standard output and error) in DIR/journal.txt. Appends its id to hb_pids.
hb_start_headless() {
  env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY \
    XDG_DATA_HOME="$hb_tmp/data" XDG_CONFIG_HOME="$hb_tmp/config" XDG_CACHE_HOME="$hb_tmp/cache" \
    XDG_RUNTIME_DIR="$hb_tmp" DBUS_SESSION_BUS_ADDRESS=disabled: \
    build/src/vortak --headless --config "$1/config.ini" >"$1/journal.txt" 2>&1 &
  hb_pids+=("$!")
}

# hb_start_service DIR: `vortak-headless --headless --config DIR/config.ini --all-accounts`, the one
# service that plays every account of the file, as hb_start_headless starts a program.
hb_start_service() {
  env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY \
    XDG_DATA_HOME="$hb_tmp/data" XDG_CONFIG_HOME="$hb_tmp/config" XDG_CACHE_HOME="$hb_tmp/cache" \
    XDG_RUNTIME_DIR="$hb_tmp" DBUS_SESSION_BUS_ADDRESS=disabled: \
    build/src/vortak-headless --headless --config "$1/config.ini" --all-accounts >"$1/journal.txt" 2>&1 &
  hb_pids+=("$!")
}

# hb_stop PID...: ends those programs as systemctl stop ends them (SIGTERM, SIGKILL after 10 s) and
# drops them from hb_pids.
hb_stop() {
  local pid waited alive kept=()
  for pid in "$@"; do kill -TERM "$pid" 2>/dev/null || true; done
  for waited in $(seq 1 100); do
    alive=0
    for pid in "$@"; do kill -0 "$pid" 2>/dev/null && alive=1 && break; done
    [ "$alive" = 0 ] && break
    [ "$waited" = 100 ] && for pid in "$@"; do kill -KILL "$pid" 2>/dev/null; done
    sleep 0.1
  done
  for pid in "$@"; do wait "$pid" 2>/dev/null || true; done
  for pid in "${hb_pids[@]}"; do
    [[ " $* " == *" $pid "* ]] || kept+=("$pid")
  done
  hb_pids=("${kept[@]}")
}

# hb_logged_in DIR PID: 0 once the session has started (the line of the friend count that the start
# of a session logs), 1 while not yet; ends the script when the login failed or the program ended.
hb_logged_in() {
  grep -qs "Из друзей " "$1/journal.txt" && return 0
  if grep -qs "Вход не удался" "$1/journal.txt"; then
    tail -n 5 "$1/journal.txt" >&2
    hb_fail "the login failed ($1/config.ini)"
  fi
  if ! kill -0 "$2" 2>/dev/null; then
    tail -n 5 "$1/journal.txt" >&2
    hb_fail "vortak --headless ended before its login ($1/config.ini)"
  fi
  return 1
}

hb_now_ns() {
  date +%s%N
}

# Sum over the given ids of user + system time (fields 14 and 15 of /proc/PID/stat, counted after
# the command name, which may hold spaces), in clock ticks.
hb_cpu_ticks() {
  local pid files=()
  for pid in "$@"; do files+=("/proc/$pid/stat"); done
  cat "${files[@]}" | sed 's/.*) //' | awk '{ sum += $12 + $13 } END { print sum + 0 }'
}

# hb_status_kib FIELD PID...: the sum of a /proc/PID/status field (VmRSS, VmHWM) in KiB.
hb_status_kib() {
  local field=$1 pid files=()
  shift
  for pid in "$@"; do files+=("/proc/$pid/status"); done
  awk -v field="$field:" '$1 == field { sum += $2 } END { print sum + 0 }' "${files[@]}"
}

# hb_pss_kib PID...: the sum of the proportional set sizes (shared pages split among their users),
# empty when /proc/PID/smaps_rollup cannot be read (the program is not dumpable: only root may).
hb_pss_kib() {
  local pid files=()
  for pid in "$@"; do
    [ -r "/proc/$pid/smaps_rollup" ] || return 0
    files+=("/proc/$pid/smaps_rollup")
  done
  awk '$1 == "Pss:" { sum += $2 } END { print sum + 0 }' "${files[@]}" 2>/dev/null || true
}

# KiB as MiB with one decimal.
hb_mib() {
  awk -v kib="$1" 'BEGIN { printf "%.1f", kib / 1024 }'
}

# hb_percent TICKS NANOSECONDS: the CPU time as a percentage of one core, three decimals.
hb_percent() {
  awk -v ticks="$1" -v ns="$2" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.3f", 100 * ticks / hz / (ns / 1e9) }'
}

hb_ms() {
  awk -v ticks="$1" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.0f", 1000 * ticks / hz }'
}

# The machine, for the figures.
hb_machine() {
  echo "$(nproc) cores ($(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)), load average $(cut -d' ' -f1-3 /proc/loadavg)"
}
