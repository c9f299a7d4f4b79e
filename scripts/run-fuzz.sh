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
failed=()
for t in build-fuzz/fuzz/fuzz_*; do
  [ -f "$t" ] && [ -x "$t" ] || continue
  name=$(basename "$t")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  echo "fuzzing $name for ${seconds}s"
  # Every target runs even when one finds a fault; crash inputs land in build-fuzz/.
  if ! (cd build-fuzz && "../$t" -max_total_time="$seconds" -rss_limit_mb=2048 "../$corpus" >"$name.log" 2>&1); then
    failed+=("$name")
    tail -30 "build-fuzz/$name.log"
  else
    tail -1 "build-fuzz/$name.log"
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that found a fault: ${failed[*]}"
  exit 1
fi
