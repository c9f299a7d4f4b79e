#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The folders of src/ depend downward only. Prints which folder includes which (the count of include
# lines) and fails on an include that goes up a layer or sideways between two folders of one layer.
set -euo pipefail
cd "$(dirname "$0")/../src"

# Bottom first. Folders on one line form a layer and do not include each other.
layers=(
  "shell"
  "api"
  "game"
  "actions bosses friends settings"
  "session"
  "ui"
  "app"
)

declare -A layer
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do layer[$folder]=$i; done
done
folders=()
for line in "${layers[@]}"; do folders+=($line); done

# "from to" for every quoted include of a file of src/ whose first path part is a folder of src/.
pairs=$(grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z]+/' --include='*.cpp' --include='*.h' . \
  | sed -nE 's#^\./([a-z]+)/[^:]*:.*"([a-z]+)/$#\1 \2#p' | sort | uniq -c)

declare -A count
failures=()
while read -r n from to; do
  [ -n "${n:-}" ] || continue
  count["$from $to"]=$n
  if [ -z "${layer[$from]+x}" ]; then
    failures+=("src/$from/ is in no layer: add it to scripts/check-layers.sh")
    continue
  fi
  if [ -z "${layer[$to]+x}" ]; then
    failures+=("src/$from/ includes $to/, which is in no layer")
    continue
  fi
  if [ "$from" != "$to" ] && [ "${layer[$to]}" -ge "${layer[$from]}" ]; then
    failures+=("src/$from/ includes $to/ ($n lines): $to/ is not below $from/")
  fi
done <<< "$pairs"

# The matrix: a row per including folder, a column per included one.
printf '%-9s' "includes"
for to in "${folders[@]}"; do printf '%9s' "$to"; done
echo
for from in "${folders[@]}"; do
  printf '%-9s' "$from"
  for to in "${folders[@]}"; do printf '%9s' "${count["$from $to"]:-.}"; done
  echo
done

if [ ${#failures[@]} -gt 0 ]; then
  printf 'check-layers: %s\n' "${failures[@]}" >&2
  for from in "${folders[@]}"; do
    for to in "${folders[@]}"; do
      [ "$from" != "$to" ] && [ -n "${count["$from $to"]:-}" ] && [ "${layer[$to]}" -ge "${layer[$from]}" ] \
        && grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"$to/" --include='*.cpp' --include='*.h' "$from" >&2
    done
  done
  exit 1
fi
echo "check-layers: every include goes down a layer"
