#!/usr/bin/env bash
# The demo: runs the X module in the software X server host and leaves its
# output in demo-out/. Called by `make demo` as: bash scripts/demo.sh BUILD_DIR
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-build}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
OUT="$ROOT/demo-out"
mkdir -p "$OUT"

RUN="$BUILD/platform/x15/host/x15host-run"
MODULE="$BUILD/module/libravixclone.so"
for f in "$RUN" "$MODULE"; do
  [ -e "$f" ] || { echo "demo: $f is missing; build first (make build)" >&2; exit 1; }
done

"$RUN" --depth 24 --mode 1024x768 --steps 10 --log "$OUT/x15host.log" --png "$OUT/screen.png" "$MODULE"
echo "demo: output in $OUT"
