#!/usr/bin/env bash
# The demo: the X module mirrors a scripted desktop onto the emulated dongle
# and leaves its output in demo-out/: screen.png (the host screen),
# dongle.png (what the dongle's monitor shows) and x15host.log (the server
# log). Called by `make demo` as: bash scripts/demo.sh BUILD_DIR [STEP]
#
# Steps:
#   host  the scripted desktop in the software X server host, the module
#         loaded by the host's loader (the default)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-build}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
STEP="${2:-host}"
OUT="$ROOT/demo-out"

# Windows drawn with every core GC operation, moved, restacked, resized and
# unmapped, text, and a cursor that moves and changes shape; prints whether
# the dongle's picture agrees with the screen and fails when it does not.
run_host_scenario() {
  local demo="$BUILD/tests/e2e/ravix-demo" module="$BUILD/module/libravixclone.so"
  for f in "$demo" "$module"; do
    [ -e "$f" ] || { echo "demo: $f is missing; build first (make build)" >&2; return 1; }
  done
  mkdir -p "$OUT"
  "$demo" "$module" "$OUT"
}

case "$STEP" in
  host) run_host_scenario ;;
  *) echo "demo: unknown step '$STEP' (host)" >&2; exit 2 ;;
esac
