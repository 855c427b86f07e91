#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The checks of make lint: shellcheck on every shell script (settings in
# .shellcheckrc), the licence line of every source file (check-spdx.sh), the
# includes of every layer (check-layers.sh, cmake/layers.txt), the man pages
# rendered without a warning or a space set before a comma, and the code
# format of .clang-format (check-format.sh).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

status=0
mapfile -t scripts < <(git ls-files --cached --others --exclude-standard -- '*.sh' .ci/run)
if shellcheck "${scripts[@]}"; then
  echo "lint: shellcheck finds nothing in ${#scripts[@]} scripts"
else
  status=1
fi

bash scripts/check-spdx.sh || status=1
bash scripts/check-layers.sh || status=1
bash scripts/check-format.sh || status=1

for page in man/*.[1-9]; do
  warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
  if [ -n "$warnings" ]; then
    echo "lint: $page:"
    echo "$warnings"
    status=1
  fi
  # A font macro given words apart (.B "a" ", " "b") sets them apart by
  # spaces, which shows as a space before the comma; .BR joins them.
  if spaced="$(MANWIDTH=80 man -l "$page" 2>/dev/null | grep -n ' ,')"; then
    echo "lint: $page: a space before a comma (.BR joins words set in two fonts):"
    echo "$spaced"
    status=1
  fi
done
[ "$status" -ne 0 ] || echo "lint: the man pages render without warnings"
exit "$status"
