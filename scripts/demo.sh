#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The demo: the X module mirrors a scripted desktop onto the emulated dongle
# and leaves its output in demo-out/: screen.png (the host screen),
# dongle.png (what the dongle's monitor shows) and x15host.log (the server
# log). Called by `make demo` as: bash scripts/demo.sh BUILD_DIR [STEP]
#
# Steps:
#   auto  a real Xorg session when one can start here, else the host (default)
#   xorg  a small desktop in a real Xorg 21.1 with the module and the emulated
#         dongle preloaded (scripts/demo-xorg.sh; needs root and Xorg)
#   host  the scripted desktop in the software X server host, the module
#         loaded by the host's loader
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-build}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
STEP="${2:-auto}"
OUT="$ROOT/demo-out"

# Windows drawn with every core GC operation and with Render, a short video
# clip, windows moved, restacked, resized and unmapped, text, and a cursor
# that moves and changes shape; prints whether the dongle's picture agrees
# with the screen and fails when it does not.
run_host_scenario() {
  local demo="$BUILD/tests/e2e/ravix-demo" module="$BUILD/module/libravixclone.so"
  for f in "$demo" "$module"; do
    [ -e "$f" ] || { echo "demo: $f is missing; build first (make build)" >&2; return 1; }
  done
  mkdir -p "$OUT"
  "$demo" "$module" "$OUT"
  echo "demo: the X server's log is $OUT/x15host.log"
}

# demo-xorg.sh exits 2 when Xorg cannot run here; the host scenario then
# shows the same mirror in the software X server.
run_xorg_scenario() {
  mkdir -p "$OUT"
  local rc=0
  bash "$ROOT/scripts/demo-xorg.sh" "$OUT" "$ROOT/build-xorg" || rc=$?
  [ "$rc" -eq 2 ] || echo "demo: the X server's log is $OUT/xorg-session/Xorg.log"
  return "$rc"
}

case "$STEP" in
  auto)
    rc=0
    run_xorg_scenario || rc=$?
    if [ "$rc" -eq 2 ]; then
      echo "demo: no real Xorg session here; running the mirror in the host instead"
      run_host_scenario
    else
      exit "$rc"
    fi
    ;;
  xorg) run_xorg_scenario ;;
  host) run_host_scenario ;;
  *) echo "demo: unknown step '$STEP' (auto, xorg, host)" >&2; exit 2 ;;
esac
