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
  "web"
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

# Rules within a folder: its files (but those a pattern leaves out) never include a part above them.
#   "files (a glob)|files left out (a case pattern)|the include path they must not use|why"
rules=(
  "app/*|app/AppStart.*|ui/|the start library (vortak-headless links no window): only the window start includes ui/"
  "session/GameSession.*|-|session/Game.h|the connection and the log know nothing of the session built over them"
)
for rule in "${rules[@]}"; do
  IFS='|' read -r files left banned why <<< "$rule"
  for file in $files; do
    [ -f "$file" ] || continue
    # shellcheck disable=SC2254 # the pattern is meant to match
    case "$file" in $left) continue ;; esac
    if grep -qE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"$banned" "$file"; then
      failures+=("src/$file includes $banned: $why")
      grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"$banned" "$file" | sed "s#^#src/$file:#" >&2
    fi
  done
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
