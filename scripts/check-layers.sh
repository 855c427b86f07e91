#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a source file includes a header of a layer that cmake/layers.txt
# does not let its layer include; prints each such include with its place.
#   check-layers.sh [ROOT]   (default: the repository this script is in)
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

names=()
declare -A patterns allowed
while IFS= read -r line; do
  line="${line%%#*}"
  [[ "$line" =~ ^[[:space:]]*([a-z]+)[[:space:]]*=([^:]*):(.*)$ ]] || continue
  name="${BASH_REMATCH[1]}"
  names+=("$name")
  patterns[$name]="${BASH_REMATCH[2]}"
  allowed[$name]="${BASH_REMATCH[3]}"
done <cmake/layers.txt
[ "${#names[@]}" -gt 0 ] || { echo "check-layers: no layers in cmake/layers.txt" >&2; exit 2; }

# The layer that owns a path, or nothing.
layer_of() {
  local path="$1" name pattern
  for name in "${names[@]}"; do
    for pattern in ${patterns[$name]}; do
      # shellcheck disable=SC2053  # the pattern is a glob
      if [[ "$path" == $pattern ]]; then
        echo "$name"
        return
      fi
    done
  done
}

may_include() {
  local from="$1" header="$2" to="$3" entry
  [ "$from" = "$to" ] && return 0
  for entry in ${allowed[$from]}; do
    [ "$entry" = "$to" ] || [ "$entry" = "$header" ] && return 0
  done
  return 1
}

violations=0
checked=0
while IFS= read -r file; do
  from="$(layer_of "$file")"
  [ -n "$from" ] || continue
  [ "${allowed[$from]// /}" = "*" ] && continue
  checked=$((checked + 1))
  while IFS=: read -r number header; do
    # A header beside the file, named without a folder, is the file's own.
    if [[ "$header" != */* ]] && [ -e "$(dirname "$file")/$header" ]; then continue; fi
    to="$(layer_of "$header")"
    if [ -z "$to" ]; then
      echo "$file:$number: $from includes \"$header\", which belongs to no layer of cmake/layers.txt"
      violations=$((violations + 1))
    elif ! may_include "$from" "$header" "$to"; then
      echo "$file:$number: $from includes \"$header\" of layer $to; $from may include:${allowed[$from]:- nothing else}"
      violations=$((violations + 1))
    fi
  done < <(awk '/^[ \t]*#[ \t]*include[ \t]*"/ { h = $0; sub(/^[^"]*"/, "", h); sub(/".*/, "", h); print NR ":" h }' \
             "$file")
done < <(find log region pixel dongle modes server desktop hooks module tools -name '*.cpp' -o -name '*.h' | sort)

if [ "$violations" -ne 0 ]; then
  echo "check-layers: $violations include(s) against the layers of cmake/layers.txt"
  exit 1
fi
echo "check-layers: the includes of $checked files keep to the layers of cmake/layers.txt"
