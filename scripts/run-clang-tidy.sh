#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs clang-tidy with .clang-tidy's checks (tests/, bench/ and fuzz/ have fewer: see theirs) over our own
# sources: src/, sim/, tests/, bench/ and fuzz/, not the files moc and rcc generate; every finding is
# an error.
#   scripts/run-clang-tidy.sh [FILE-REGEX]   only the sources whose path matches
# The compile commands and moc files are the normal build's (build/, as scripts/run-tests.sh makes
# it; CI runs this after the tests, so nothing is built here then). The fuzz targets are only in a
# clang build, build-tidy/, which is configured but not built: their sources include nothing generated.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTAK_SANITIZE= \
  -DVORTAK_WERROR="${CI:+ON}" -DVORTAK_BUILD_BENCH=ON >/dev/null
cmake --build build
cmake -S . -B build-tidy -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 -DVORTAK_FUZZ=ON \
  >/dev/null

jobs=$(nproc)
only=${1:-}
started=$SECONDS
status=0
tidy() { # BUILD-DIR FOLDERS-REGEX
  local regex="^$PWD/($2)/.*${only:+($only).*}\\.cpp\$"
  if command -v run-clang-tidy-14 >/dev/null; then
    # It prints each file's command line, in colour, before the findings: only the findings are kept.
    run-clang-tidy-14 -clang-tidy-binary clang-tidy-14 -p "$1" -quiet -j "$jobs" "$regex" 2>&1 \
      | sed -u 's/\x1b\[[0-9;]*m//g' | { grep -v -e '^clang-tidy-14 ' -e '^[0-9]* warnings generated\.$' || true; }
  else
    grep -o '"file": "[^"]*"' "$1/compile_commands.json" | cut -d'"' -f4 | { grep -E "$regex" || true; } | sort -u \
      | xargs -r -P "$jobs" -n 1 clang-tidy-14 -p "$1" --quiet
  fi
}
tidy build 'src|sim|tests|bench' || status=1
tidy build-tidy fuzz || status=1
if [ $status -ne 0 ]; then
  echo "clang-tidy: findings above ($((SECONDS - started)) s on $jobs cores)" >&2
  exit 1
fi
echo "clang-tidy: no findings ($((SECONDS - started)) s on $jobs cores)"
