#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang and runs each of them.
#   scripts/run-fuzz.sh [SECONDS]   explore for SECONDS (default 60) per target, keeping a corpus
#   scripts/run-fuzz.sh --ci        a fixed seed and a fixed number of runs: the same inputs every
#                                   time, so a CI failure is a finding that reproduces; the slow
#                                   targets (files on disk, large seeds) stop after 30 s at a prefix
#                                   of that same sequence, so the whole run stays within minutes
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
limits=(-max_total_time=60)
case "${1:-}" in
  --ci) limits=(-seed=1 -runs=40000 -max_total_time=30) ;;
  "") ;;
  *) limits=(-max_total_time="$1") ;;
esac
# UndefinedBehaviorSanitizer only prints by default; a fuzz run must stop at the first finding.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTAK_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++-14 -DVORTAK_SANITIZE=address,undefined >/dev/null
cmake --build build-fuzz --target fuzz
shopt -s nullglob
failed=()
for t in build-fuzz/fuzz/fuzz_*; do
  [ -f "$t" ] && [ -x "$t" ] || continue
  name=$(basename "$t")
  # Every target takes inputs of up to 64 KiB. An input that runs for 10 s is a hang: libFuzzer's
  # own limit of 20 minutes would let one pass unseen.
  args=("${limits[@]}" -max_len=65536 -rss_limit_mb=2048 -timeout=10 -artifact_prefix="build-fuzz/$name-")
  [ -f "fuzz/$name.dict" ] && args+=(-dict="fuzz/$name.dict")
  # The corpus grows only when exploring; the CI run starts from nothing but the committed seeds
  # each time. New inputs go to the first folder, never into the committed seeds.
  if [ "${1:-}" != --ci ]; then
    mkdir -p "build-fuzz/corpus/$name"
    args+=("build-fuzz/corpus/$name")
  else
    rm -rf "build-fuzz/ci-corpus/$name"
    mkdir -p "build-fuzz/ci-corpus/$name"
    args+=("build-fuzz/ci-corpus/$name")
  fi
  [ -d "fuzz/corpus/$name" ] && args+=("fuzz/corpus/$name")
  echo "fuzzing $name (${limits[*]})"
  if ! "$t" "${args[@]}" >"build-fuzz/$name.log" 2>&1; then
    failed+=("$name")
    tail -30 "build-fuzz/$name.log"
  else
    tail -1 "build-fuzz/$name.log"
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that found a fault (inputs in build-fuzz/): ${failed[*]}"
  exit 1
fi
