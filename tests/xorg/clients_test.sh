#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Real X clients draw in Xorg 21.1 with the module, and after each the
# dongle's monitor shows exactly what `xwd -root` reads from the screen
# (the cursor's surroundings aside, which hold the cursor on the dongle):
# a new background, xterm with core and with client-side fonts, windows
# moved, raised, unmapped and mapped again, pointer moves and every kind
# of drawing request of ravix-xdraw (x11perf has a test of its own).
#   clients_test.sh REPO BUILD TOOLS
set -uo pipefail
REPO="$1" BUILD="$2" TOOLS="$3"
. "$REPO/tests/xorg/session_lib.sh"

require_environment xdpyinfo xdotool xwd xsetroot xterm nm
[ -x "$TOOLS/ravix-xdraw" ] || skip "ravix-xdraw was not built (no libXrender)"

reference_run clients
session_start clients || { echo "FAIL: the server does not start with the module"; tail -n 30 "$RUN/Xorg.log"; exit 1; }

trap 'stop_clients; session_stop' EXIT

xsetroot -solid '#2e4053'
check "a new background reaches the dongle" screen_matches_dongle background

# Core-font text goes through the GC's text operations; client-side fonts
# through Render's glyphs.
xterm -T ravix-core -geometry 60x12+20+20 -e sh -c 'seq -f "core font line %g" 1 40; exec sleep 600' &
clients+=($!)
xterm -T ravix-xft -fa 'DejaVu Sans Mono' -fs 11 -geometry 50x8+520+40 \
  -e sh -c 'seq -f "client-side font line %g" 1 30; exec sleep 600' &
clients+=($!)
core="$(xdotool search --sync --name '^ravix-core$' | head -n 1)"
xft="$(xdotool search --sync --name '^ravix-xft$' | head -n 1)"
check "xterm's text is on the dongle" screen_matches_dongle xterm

# Window management: every change of the window tree repaints or copies.
xdotool windowmove "$core" 300 260
check "a moved window is on the dongle at its new place" screen_matches_dongle moved
xdotool windowmove "$xft" 330 300
xdotool windowraise "$core"
check "a raised window is on the dongle over the other" screen_matches_dongle raised
xdotool windowunmap "$core"
check "an unmapped window is gone from the dongle" screen_matches_dongle unmapped
xdotool windowmap "$core"
check "a mapped window is back on the dongle" screen_matches_dongle mapped

# The cursor follows the pointer and leaves nothing behind.
for position in "100 100" "700 500" "1010 760" "3 3"; do
  xdotool mousemove "${position% *}" "${position#* }"
  name="pointer-${position// /-}"
  check "pointer at $position: the screen around it" screen_matches_dongle "$name"
  check "pointer at $position: the cursor drawn there" dongle_shows_cursor "$name-cursor"
done
xdotool mousemove 1000 750

stop_clients
xsetroot -solid '#1c2833'

# Each kind of drawing request in its own window, in rows; the windows stay.
x=10 y=10
for kind in $("$TOOLS/ravix-xdraw" kinds); do
  check "ravix-xdraw $kind: drawn without error" "$TOOLS/ravix-xdraw" "$kind" "$x" "$y"
  check "ravix-xdraw $kind: on the dongle" screen_matches_dongle "xdraw-$kind"
  x=$((x + 210))
  if [ "$x" -gt 700 ]; then x=10 y=$((y + 165)); fi
done
"$TOOLS/ravix-xdraw" clear

check "the server still runs" server_running
session_stop
check_log_clean
finish
