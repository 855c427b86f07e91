#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The code format of .clang-format over every C and C++ source of the
# repository: lists the files that differ from it and fails, or with --apply
# rewrites them in place.
#   check-format.sh [--apply]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

format="$(command -v clang-format-14 || command -v clang-format || true)"
[ -n "$format" ] || { echo "check-format: clang-format is not installed (scripts/install-deps.sh lint)" >&2; exit 2; }

mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.c' '*.cpp' '*.h')
if [ "${1:-}" = "--apply" ]; then
  "$format" -i --style=file "${sources[@]}"
  echo "check-format: ${#sources[@]} files formatted"
  exit 0
fi

unformatted=()
for f in "${sources[@]}"; do
  "$format" --dry-run --Werror --style=file "$f" 2>/dev/null || unformatted+=("$f")
done
if [ "${#unformatted[@]}" -ne 0 ]; then
  printf 'check-format: not in the format of .clang-format: %s\n' "${unformatted[@]}"
  echo "check-format: ${#unformatted[@]} of ${#sources[@]} files differ; scripts/check-format.sh --apply formats them"
  exit 1
fi
echo "check-format: the ${#sources[@]} sources keep the format of .clang-format"
