#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A dongle in trouble in Xorg 21.1: present but unclaimable (another program
# holds it), and one whose every transfer times out, the time-outs taking
# real time (scaled to a hundredth). The server keeps serving its clients:
# 100 xsetroot try the dongle a few times, not once each, and no attempt goes
# on after its first failed call. Once the dongle is claimable or healthy
# again, an update after the back-off attaches it, sets its mode and sends
# the whole picture with the cursor.
#   trouble_test.sh REPO BUILD TOOLS
set -uo pipefail
REPO="$1" BUILD="$2" TOOLS="$3"
. "$REPO/tests/xorg/session_lib.sh"

require_environment xdpyinfo xdotool xwd xsetroot nm

emu() { "$SESSION" ctl --run "$RUN" "$@" >/dev/null; }
dongle_in_mode() { "$SESSION" ctl --run "$RUN" status | grep -q " plugged=1 .* mode=$1 "; }
headers() { "$SESSION" ctl --run "$RUN" status | sed -n 's/.* headers=\([0-9]*\).*/\1/p'; }
absent() { ! log_has "$@"; }

# 100 root backgrounds; sets ELAPSED (whole seconds, at least 1).
hundred_backgrounds() {
  local start i
  start="$(date +%s)"
  for i in $(seq 1 100); do xsetroot -solid "$(printf '#%02x3040' "$i")"; done
  ELAPSED=$(($(date +%s) - start + 1))
}

# At start-up, at the first update, then 0.5, 1, 2, 4 and 8 s apart: over
# ELAPSED seconds at most this many attempts.
most_attempts() { echo $((7 + ELAPSED / 8)); }

# The dongle healed by COMMAND...: an update after the back-off attaches it,
# its mode and the whole picture with the cursor follow.
expect_healed_by() {
  local name="$1"
  shift
  xdotool mousemove 500 400
  emu "$@"
  check "$name: an update after the back-off attaches the dongle" updates_until dongle_in_mode 1024x768
  check "$name: the mode is set once" test "$(log_count "$LOG" 'KVQ: zv_handle_command')" -eq 1
  check "$name: the dongle shows the screen" screen_matches_dongle "$name"
  check "$name: the dongle shows the cursor at the pointer" dongle_shows_cursor "$name-cursor"
}

reference_run trouble

RAVIX_EMU_FAULTS=claim-error session_start trouble-claim ||
  { echo "FAIL: the server does not start with the module"; tail -n 30 "$RUN/Xorg.log"; exit 1; }
check "unclaimable: the refused claim is logged" log_has "$LOG" 'KVQ: usb_error_grab: Device or resource busy'
check "unclaimable: the start-up uses no dongle" log_has "$LOG" 'KVQ: RavixDongleInit: no ravix dongle available now'
check "unclaimable: no mode set is tried" absent "$LOG" 'KVQ: zv_handle_command'
hundred_backgrounds
attempts="$(log_count "$LOG" 'KVQ: zv_re_dongle: a dongle found')"
echo "unclaimable: $attempts re-attach attempts in $ELAPSED s of 100 xsetroot"
check "unclaimable: the updates back off" test "$attempts" -le "$(most_attempts)"
check "unclaimable: nothing reached the dongle" test "$(headers)" -eq 0
check "unclaimable: the server keeps running" server_running
expect_healed_by claimable clear-lasting
session_stop
check_log_clean

RAVIX_EMU_FAULTS=timeout:sticky RAVIX_EMU_WIRE=timeout-scale=0.01 session_start trouble-timeout ||
  { echo "FAIL: the server does not start with the module"; tail -n 30 "$RUN/Xorg.log"; exit 1; }
check "time-outs: the time-out at start-up is logged" log_has "$LOG" 'KVQ: usb_error_grab: Connection timed out'
check "time-outs: the start-up uses no dongle" log_has "$LOG" 'KVQ: RavixDongleInit: no ravix dongle available now'
hundred_backgrounds
attempts="$(log_count "$LOG" 'a dongle found at')"
timeouts="$(log_count "$LOG" 'KVQ: usb_error_grab: Connection timed out')"
echo "time-outs: $attempts attempts, $timeouts time-outs in $ELAPSED s of 100 xsetroot"
check "time-outs: each attempt ends at its first time-out" test "$timeouts" -eq "$attempts"
check "time-outs: the updates back off" test "$attempts" -le "$(most_attempts)"
check "time-outs: the server keeps running" server_running
expect_healed_by healthy clear-faults
session_stop
check_log_clean

finish
