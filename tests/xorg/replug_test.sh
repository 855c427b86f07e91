#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The dongle goes away and comes back while clients draw in Xorg 21.1: the
# server keeps running, the module gives the dongle up and looks for it on
# later updates (backing off while it is away), and once the dongle is back
# it gets its mode and the whole picture again. Also the dongle unplugged in the middle of a picture
# transfer, and a dongle that leaves while the server starts.
#   replug_test.sh REPO BUILD TOOLS
set -uo pipefail
REPO="$1" BUILD="$2" TOOLS="$3"
. "$REPO/tests/xorg/session_lib.sh"

require_environment xdpyinfo xdotool xwd xsetroot xterm x11perf nm
[ -x "$TOOLS/ravix-xdraw" ] || skip "ravix-xdraw was not built (no libXrender)"

emu() { "$SESSION" ctl --run "$RUN" "$@" >/dev/null; }
dongle_in_mode() { "$SESSION" ctl --run "$RUN" status | grep -q " plugged=1 .* mode=$1 "; }

reference_run replug
session_start replug || { echo "FAIL: the server does not start with the module"; tail -n 30 "$RUN/Xorg.log"; exit 1; }

# A terminal that writes a line every few milliseconds: updates keep coming
# while the dongle is away and when it returns.
xsetroot -solid '#283747'
# shellcheck disable=SC2016 # $i belongs to the terminal's shell
xterm -T ravix-busy -geometry 70x20+40+40 -e sh -c 'i=0; while :; do i=$((i + 1)); echo "busy line $i"; sleep 0.02; done' &
busy=$!
trap 'kill "$busy" 2>/dev/null; session_stop' EXIT
xdotool search --sync --name '^ravix-busy$' >/dev/null

emu unplug
check "the module gives the unplugged dongle up" \
  wait_for_line "$LOG" '(Zorvek_Update_Region|Zorvek_Update_Cursor): driver becomes not available now'
check "later updates look for it" wait_for_line "$LOG" 'RAVIX_Reopen: zv_re_dongle failed'
x11perf -repeat 1 -reps 20 -rect10 -copywinwin10 -ftext >/dev/null 2>&1
check "x11perf draws while the dongle is away" test $? -eq 0
check "the server keeps running without the dongle" server_running

emu replug
check "the module finds the dongle again" wait_for_line "$LOG" 'zv_re_dongle: a dongle found'
check "the dongle is back in its mode" eventually dongle_in_mode 1024x768
kill "$busy"
wait "$busy" 2>/dev/null
check "the dongle shows the screen again" screen_matches_dongle back

# Gone in the middle of a whole-screen picture, the pointer away from
# where the next drawing goes.
xdotool mousemove 100 100
found_before="$(log_count "$LOG" 'zv_re_dongle: a dongle found')"
found_again() { [ "$(log_count "$LOG" 'zv_re_dongle: a dongle found')" -gt "$found_before" ]; }
emu fault unplug:ep=2:bytes=300000
xsetroot -solid '#7b241c'
check "the server survives the dongle leaving mid-picture" server_running
emu replug
# The first update after the replug is a drawing far from the still
# pointer: it re-attaches, and the cursor is drawn again over the whole
# picture it sends.
"$TOOLS/ravix-xdraw" rectangles 700 500 >/dev/null
check "an update finds the dongle again" updates_until found_again
check "the whole picture is there after a cut transfer" screen_matches_dongle cut
check "the cursor is on the dongle after a re-attach that drawing started" dongle_shows_cursor cut-cursor
"$TOOLS/ravix-xdraw" clear

session_stop
check_log_clean

# A dongle that leaves while the server starts (its first transfer, in the
# claim, finds it gone) is found by an update after it is back.
RAVIX_EMU_FAULTS=unplug:calls=0 session_start replug-start ||
  { echo "FAIL: the server does not start with the module"; tail -n 30 "$RUN/Xorg.log"; exit 1; }
check "the failed attach at start-up is logged" log_has "$LOG" 'RavixDongleInit: no ravix dongle available now'
check "the server runs without the dongle" server_running
emu replug
xsetroot -solid '#6c3483'
check "an update after the replug finds the dongle" updates_until log_has "$LOG" 'zv_re_dongle: a dongle found'
check "the dongle gets the mode" eventually dongle_in_mode 1024x768
check "the dongle shows the screen" screen_matches_dongle late
check "the dongle shows the cursor" dongle_shows_cursor late-cursor
session_stop
check_log_clean

finish
