#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file of the project names its licence in its first lines
# (SPDX-License-Identifier, see LICENSE). Prints the files that do not and
# fails when there is one.
#   check-spdx.sh            check the files git knows
#   check-spdx.sh FILE...    check these files
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Files that carry a header: code, build files, scripts, man pages and the
# system files the project installs. Test inputs (the fuzzing corpus) are
# data and stay as they are.
source_files() {
  git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.sh' '*.cmake' '*CMakeLists.txt' Makefile .ci/run \
    '*.supp' '*.pc' '*.script' '*.dict' 'man/*' 'dist/*' debian/rules
}

missing=0
if [ $# -eq 0 ]; then
  mapfile -t files < <(source_files)
else
  files=("$@")
fi
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if ! head -n 3 "$f" | grep -q 'SPDX-License-Identifier: MIT'; then
    echo "check-spdx: $f has no SPDX-License-Identifier line"
    missing=$((missing + 1))
  fi
done
[ "$missing" -eq 0 ] || exit 1
echo "check-spdx: ${#files[@]} files name their licence"
