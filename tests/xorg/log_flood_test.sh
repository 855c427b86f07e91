#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The X log of Xorg 21.1 under floods of ordinary misuse: a client's
# requests to the extension, an animated cursor (the pointer moved some
# thousand times a second), and drawing (x11perf) while the dongle is
# missing. Each flood lasts three seconds; the log may grow by at most BOUND
# bytes per second of it, and the lines left out are counted in the log.
#   log_flood_test.sh REPO BUILD TOOLS
set -uo pipefail
REPO="$1" BUILD="$2" TOOLS="$3"
. "$REPO/tests/xorg/session_lib.sh"

require_environment xdpyinfo xdotool x11perf nm

BOUND=4096
SECONDS_OF_FLOOD=3

now_ns() { date +%s%N; }
log_size() { stat -c %s "$LOG"; }

# A thousand pointer moves in one xdotool run.
moves=()
for i in $(seq 1 500); do moves+=(mousemove $((100 + i % 400)) 200 mousemove 200 $((100 + i % 300))); done
move_pointer() { xdotool "${moves[@]}"; }
extension_requests() { "$TOOLS/ravix-xreq" RAVIXCLONE-EXTENSION 0 20000; }
rectangles() { x11perf -repeat 1 -time 1 -rect10; }

# flood NAME COMMAND...: COMMAND again and again for SECONDS_OF_FLOOD; then,
# a second later, a client wakes the server so that the last counts are
# written. Checks the log's growth per second of flood.
flood() {
  local name="$1"
  shift
  local before start stop end growth
  before="$(log_size)"
  start="$(now_ns)"
  stop=$((start + SECONDS_OF_FLOOD * 1000000000))
  while [ "$(now_ns)" -lt "$stop" ]; do "$@" >/dev/null 2>&1; done
  end="$(now_ns)"
  sleep 1.2
  xdpyinfo >/dev/null
  growth=$((($(log_size) - before) * 1000000000 / (end - start)))
  echo "$name: the log grew by $growth bytes per second"
  check "$name: the log grows by at most $BOUND bytes per second" test "$growth" -le "$BOUND"
}

reference_run flood
session_start flood || { echo "FAIL: the server does not start with the module"; tail -n 30 "$RUN/Xorg.log"; exit 1; }

flood "requests to the extension" extension_requests
check "requests: the lines left out are counted" \
  log_has "$LOG" 'more lines like "ProcRavixCloneExtDispatch" left out within a second'
flood "an animated cursor" move_pointer
check "cursor: the lines left out are counted" log_has "$LOG" 'more lines like "KVQ: scrX: '

"$SESSION" ctl --run "$RUN" unplug >/dev/null
xsetroot -solid '#1b4f72'
check "the module gives the unplugged dongle up" \
  wait_for_line "$LOG" '(Zorvek_Update_Region|Zorvek_Update_Cursor): driver becomes not available now'
flood "drawing without the dongle" rectangles
check "the server keeps running" server_running

session_stop
check_log_clean
finish
