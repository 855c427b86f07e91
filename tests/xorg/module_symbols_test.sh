#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every symbol the module leaves undefined is exported by the installed Xorg
# or by a library the module links. The server's loader binds functions
# lazily: one it does not export would only fail when first called.
#   module_symbols_test.sh MODULE [SERVER]
set -uo pipefail
module="$1"
server="${2:-/usr/lib/xorg/Xorg}"
[ -e "$server" ] || { echo "SKIP: no server binary at $server"; exit 77; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
names() { sed 's/@.*//' | sort -u; }
nm -D --undefined-only "$module" | awk '$1 == "U" {print $2}' | names >needed.txt
{
  nm -D --defined-only "$server"
  for lib in $(ldd "$module" | awk '/=>/ {print $3}'); do nm -D --defined-only "$lib"; done
} | awk '{print $3}' | names >provided.txt

missing="$(comm -23 needed.txt provided.txt)"
if [ -n "$missing" ]; then
  echo "not exported by $server nor by the module's libraries:"
  while read -r symbol; do echo "  $symbol"; done <<<"$missing"
  exit 1
fi
echo "ok: all $(wc -l <needed.txt) undefined symbols are provided"
