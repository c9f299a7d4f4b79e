#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Vortak and runs every test through CTest.
#   scripts/run-tests.sh                               the normal build (build/)
#   scripts/run-tests.sh --sanitize=address,undefined  an instrumented build (build-address-undefined/)
#   scripts/run-tests.sh --sanitize=thread             ThreadSanitizer (build-thread/)
#   scripts/run-tests.sh --windows                     the Windows build under Wine (build-win64/)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

sanitize=""
for arg in "$@"; do
  case "$arg" in
    --sanitize=*) sanitize=${arg#--sanitize=} ;;
    --windows) exec bash scripts/windows/run-tests.sh ;;
    *) echo "unknown argument: $arg" >&2; exit 2 ;;
  esac
done
build=build
bench=ON
# An instrumented build runs the tests only: benchmarks measured under a sanitizer say nothing.
[ -n "$sanitize" ] && build="build-${sanitize//,/-}" && bench=OFF

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTAK_SANITIZE="$sanitize" \
  -DVORTAK_WERROR="${CI:+ON}" -DVORTAK_BUILD_BENCH="$bench" >/dev/null
cmake --build "$build"

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Debian's Qt, GLib and keyring libraries are not instrumented; the file names those libraries only.
# die_after_fork=0: a test starts the program itself as a child process (QProcess forks, then
# execs), which the thread sanitizer refuses in a process that has threads unless told otherwise.
# report_thread_leaks=0: a stop ends the process at once, also while a request's worker runs (the
# worker is not waited for, by design); the thread left unjoined is that, not a fault.
export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp:halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:report_thread_leaks=0"

# The keyring test needs a session bus with an unlocked keyring; every other test turns D-Bus off
# for itself (see tests/CMakeLists.txt).
exec dbus-run-session -- bash scripts/ctest-in-session.sh "$build"
