#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang and runs each for a while (default 20 s; argument: seconds).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
seconds=${1:-20}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTAK_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++-14 -DVORTAK_SANITIZE=address,undefined >/dev/null
cmake --build build-fuzz --target fuzz
shopt -s nullglob
targets=(build-fuzz/fuzz/fuzz_*)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets"; exit 0; }
for t in "${targets[@]}"; do
  [ -x "$t" ] || continue
  corpus="build-fuzz/corpus/$(basename "$t")"
  mkdir -p "$corpus"
  echo "fuzzing $(basename "$t") for ${seconds}s"
  "$t" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 "$corpus" 2>&1 | tail -3
done
