#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Pictures that real clients draw where the module's bookkeeping is
# easily wrong, in Xorg 21.1: Render trapezoids and triangles (drawn by the
# picture screen itself here), Render and Xft text on windows partly past
# the screen's edges, wide diagonal segments with projecting caps, a screen
# grown without a mode change (xrandr --fb) and a cursor below the mode
# there, and desktops taller than the dongle mode they fall back to. After each, the dongle's monitor shows
# what `xwd -root` reads (the pointer's surroundings aside).
#   pictures_test.sh REPO BUILD TOOLS
set -uo pipefail
REPO="$1" BUILD="$2" TOOLS="$3"
. "$REPO/tests/xorg/session_lib.sh"

require_environment xdpyinfo xdotool xwd xsetroot xterm xlogo xrandr nm
[ -x "$TOOLS/ravix-xdraw" ] || skip "ravix-xdraw was not built (no libXrender)"

reference_run pictures
session_start pictures || { echo "FAIL: the server does not start with the module"; tail -n 30 "$RUN/Xorg.log"; exit 1; }

# Transfer headers whose block ends past the frame the dongle scans out.
past_frame_headers() { "$SESSION" ctl --run "$RUN" status | sed -n 's/.* past_frame=\([0-9]*\).*/\1/p'; }

# Each case ends with its clients and windows gone.
clean_screen() {
  stop_clients
  "$TOOLS/ravix-xdraw" clear
}
trap 'clean_screen; session_stop' EXIT
output="$(xrandr | awk '/ connected/ { print $1; exit }')"
xdotool mousemove 1010 20
xsetroot -solid '#17202a'

# Trapezoids and triangles: xlogo's Render logo, and each way of sending
# them (with and without a mask, strips and fans). Each case starts on a
# clean screen.
xlogo -render -geometry 220x220+40+40 &
clients+=($!)
xdotool search --sync --class '^xlogo$' >/dev/null
check "xlogo -render is on the dongle" screen_matches_dongle xlogo
clean_screen
for kind in trapezoids capsegments; do
  check "ravix-xdraw $kind: drawn without error" "$TOOLS/ravix-xdraw" "$kind" 300 40
  check "ravix-xdraw $kind: on the dongle" screen_matches_dongle "$kind"
  clean_screen
done

# Windows partly past each edge of the screen: what lies on the screen is
# drawn there and reaches the dongle.
xterm -T ravix-top -fa 'DejaVu Sans Mono' -fs 11 -geometry 40x8+300+-50 \
  -e sh -c 'seq -f "above the top %g" 1 30; exec sleep 600' &
clients+=($!)
xdotool search --sync --name '^ravix-top$' >/dev/null
check "an Xft terminal past the top edge is on the dongle" screen_matches_dongle xft-top
clean_screen
# edge  X  Y
edges="left -60 300
right 900 300
bottom 400 680"
while read -r edge x y; do
  check "ravix-xdraw composite past the $edge edge: drawn" "$TOOLS/ravix-xdraw" composite "$x" "$y"
  check "ravix-xdraw glyphs past the $edge edge: drawn" "$TOOLS/ravix-xdraw" glyphs "$x" "$((y - 160))"
  check "Render drawing past the $edge edge is on the dongle" screen_matches_dongle "render-$edge"
  clean_screen
done <<<"$edges"

# A larger screen, the same mode: the dongle keeps showing the mode's part
# (the top left 1024 x 768) and drawing across the old edge reaches it.
check "xrandr --fb 1280x1024" xrandr --fb 1280x1024
xterm -T ravix-wide -geometry 40x10+900+300 -e sh -c 'seq -f "across the old edge %g" 1 20; exec sleep 600' &
clients+=($!)
xdotool search --sync --name '^ravix-wide$' >/dev/null
check "the frame copy follows the larger screen" log_has "$LOG" 'ravixCloneCreateGC: screen size 1280 x 1024, the mode stays'
check "drawing across the old edge is on the dongle" screen_matches_dongle_at fb-grown 0,0
clean_screen
# The pointer below the mode's part: its cursor is not written into the
# memory behind the frame (the overlay buffers), and once the pointer is
# back the dongle shows it where it is.
past_before="$(past_frame_headers)"
for y in 800 900 1000; do xdotool mousemove 500 "$y"; sleep 0.2; done
xdotool mousemove 500 760
check "a cursor below the mode writes nothing past the frame" test "$(past_frame_headers)" = "$past_before"
COMPARE_OFFSET=0,0 check "the cursor across the mode's bottom edge is on the dongle" dongle_shows_cursor cursor-below
xdotool mousemove 1010 20
check "xrandr --fb 1024x768" xrandr --fb 1024x768

# Desktops taller than the dongle mode they fall back to: the dongle shows
# their centred part.
# SIZE  the dongle's mode  a mode line for it (the dummy driver shows any)
tall="1024x1000 1024x768 84.50 1024 1088 1192 1360 1000 1003 1013 1038
641x1000 800x600 60.00 641 688 752 864 1000 1003 1013 1038"
while read -r size dongle_mode modeline; do
  done_before="$(log_count "$LOG" 'Zorvek_ReInit: ravix dongle set mode done')"
  # shellcheck disable=SC2086
  xrandr --newmode "$size" $modeline && xrandr --addmode "$output" "$size" &&
    check "xrandr switches to $size" xrandr --output "$output" --mode "$size"
  "$TOOLS/ravix-xdraw" rectangles 10 "$(( ${size#*x} - 155 ))" >/dev/null
  set_mode_done() { [ "$(log_count "$LOG" 'Zorvek_ReInit: ravix dongle set mode done')" -gt "$done_before" ]; }
  check "$size: the dongle takes a mode" eventually set_mode_done
  check "$size: the dongle scans out $dongle_mode" eventually dongle_in_mode "$dongle_mode"
  xsetroot -solid '#1b4f72'
  "$TOOLS/ravix-xdraw" image 10 10 >/dev/null
  check "$size: the dongle shows the centred part" screen_matches_dongle "tall-$size"
  clean_screen
  xrandr --output "$output" --mode 1024x768
  xrandr --delmode "$output" "$size"
done <<<"$tall"

check "the server still runs" server_running
session_stop
check_log_clean
finish
