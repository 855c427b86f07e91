#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Resolution changes with xrandr in Xorg 21.1 (the dummy driver offers the
# configuration's modes): the module notices the change when the next GC
# is created, chooses the dongle's mode for the new size, sets it, pauses
# for 5 seconds (the server waits meanwhile) and sends the whole screen. A
# larger screen gets a larger frame copy; a smaller one keeps it.
#   resolution_test.sh REPO BUILD TOOLS
set -uo pipefail
REPO="$1" BUILD="$2" TOOLS="$3"
. "$REPO/tests/xorg/session_lib.sh"

require_environment xdpyinfo xdotool xwd xsetroot xrandr nm
[ -x "$TOOLS/ravix-xdraw" ] || skip "ravix-xdraw was not built (no libXrender)"

reference_run resolution
session_start resolution --modes "1024x768 800x600 1280x1024 1280x720" ||
  { echo "FAIL: the server does not start with the module"; tail -n 30 "$RUN/Xorg.log"; exit 1; }
trap '"$TOOLS/ravix-xdraw" clear 2>/dev/null; session_stop' EXIT
output="$(xrandr | awk '/ connected/ { print $1; exit }')"
check "the dummy driver has an output" test -n "$output"

xsetroot -solid '#1b4f72'
"$TOOLS/ravix-xdraw" rectangles 40 40 >/dev/null
check "the first screen is on the dongle" screen_matches_dongle first

# SIZE  the dongle's mode afterwards  whether the frame copy grows
changes="800x600 800x600 no
1280x1024 1280x1024 yes
1280x720 1280x1024 no
1024x768 1024x768 no"
while read -r size dongle_mode grows; do
  changed_before="$(log_count "$LOG" 'ravixCloneCreateGC: resolution changed')"
  larger_before="$(log_count "$LOG" 'now a larger display size than original frame buffer')"
  check "xrandr switches to $size" xrandr --output "$output" --mode "$size"
  # A client's new GC: the module notices the new size here and the
  # request returns after the dongle's mode set and the pause.
  xdotool mousemove 5 5
  "$TOOLS/ravix-xdraw" outlines 60 60 >/dev/null
  check "$size: the change is noticed" \
    test "$(log_count "$LOG" 'ravixCloneCreateGC: resolution changed')" -eq $((changed_before + 1))
  check "$size: the dongle takes its new mode" log_has "$LOG" "KVQ: Zorvek_ReInit: resX: ${size%x*}, resY: ${size#*x}"
  check "$size: the dongle scans out $dongle_mode" settled dongle_in_mode "$dongle_mode"
  larger_after="$(log_count "$LOG" 'now a larger display size than original frame buffer')"
  if [ "$grows" = yes ]; then
    check "$size: the frame copy grows" test "$larger_after" -eq $((larger_before + 1))
  else
    check "$size: the frame copy is kept" test "$larger_after" -eq "$larger_before"
  fi
  check "$size: the dongle shows the whole screen" screen_matches_dongle "mode-$size"
  "$TOOLS/ravix-xdraw" clear
  xsetroot -solid '#1b4f72'
done <<<"$changes"

mode_sets_done() { test "$(log_count "$LOG" 'Zorvek_ReInit: ravix dongle set mode done')" -eq 4; }
check "the mode sets all succeed" settled mode_sets_done
session_stop
check_log_clean
finish
