#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The mirror in a real Xorg: a small desktop (a background, an xterm with
# text, xclock, xeyes, a pointer moving over it) with the module and the
# emulated dongle, then OUT_DIR/screen.png (the screen, from `xwd -root`),
# OUT_DIR/dongle.png (what the dongle's monitor shows) and one line saying
# whether they agree.
#
#   demo-xorg.sh OUT_DIR BUILD_DIR [--installed ROOT]
#
# BUILD_DIR is the Xorg build (-DRAVIX_PLATFORM=xorg); it is configured when
# it has not been yet and brought up to date. With --installed the module is
# the one installed below ROOT (an unpacked package), loaded through ROOT's
# xorg.conf.d snippet; the emulator and the picture tools still come from
# BUILD_DIR. The session (xorg.conf, Xorg.log) stays
# in OUT_DIR/xorg-session, the clients' messages in OUT_DIR/clients.log. Exit status 0 when the pictures agree, 1 when
# they differ, 2 when Xorg cannot run here (not root, no Xorg, the server
# does not start): the caller can fall back to another demo then.
set -uo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
usage() { echo "usage: demo-xorg.sh OUT_DIR BUILD_DIR [--installed ROOT]" >&2; exit 2; }
[ $# -eq 2 ] || [ $# -eq 4 ] || usage
out="$1" build="$2"
installed=()
if [ $# -eq 4 ]; then
  [ "$3" = --installed ] || usage
  installed=(--installed "$4")
fi
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
mkdir -p "$out" && out="$(cd "$out" && pwd)"
rm -f "$out/clients.log"
run="$out/xorg-session"
session="$repo/scripts/xorg-session.sh"

cannot_run() {
  echo "demo-xorg: $*" >&2
  exit 2
}

[ "$(id -u)" -eq 0 ] || cannot_run "Xorg with the dummy driver needs root"
for tool in Xorg xwd xdotool xsetroot xterm xclock xeyes; do
  command -v "$tool" >/dev/null || cannot_run "$tool is not installed"
done

# Configured once, then brought up to date on every run (cheap when nothing
# changed). The whole build, so that `cmake --install` of it works afterwards.
echo "demo-xorg: building the Xorg platform in $build"
{ { [ -e "$build/CMakeCache.txt" ] || cmake -S "$repo" -B "$build" -DRAVIX_PLATFORM=xorg; } &&
  cmake --build "$build" -j"$(nproc)"; } >"$out/xorg-build.log" 2>&1 ||
  cannot_run "the Xorg platform does not build here (see $out/xorg-build.log)"
xwdtool="$build/tests/xorg/ravix-xwd"

"$session" start --run "$run" --build "$build" ${installed[@]+"${installed[@]}"} >"$out/xorg-session.txt" 2>&1 ||
  cannot_run "Xorg does not start here: $(tail -n 3 "$out/xorg-session.txt")"
DISPLAY="$(sed -n 's/^DISPLAY=//p' "$out/xorg-session.txt")"
export DISPLAY

clients=()
finish() {
  local pid
  for pid in ${clients[@]+"${clients[@]}"}; do kill "$pid" 2>/dev/null; done
  "$session" stop --run "$run" >/dev/null 2>&1
}
trap finish EXIT

xsetroot -solid '#2e4a62'
xterm -T "ravixclone demo" -geometry 64x16+60+60 -e sh -c \
  'echo "The desktop of this X server, mirrored by ravixclone"; echo; uname -a; echo; ls -l /usr/lib/xorg/modules | head -8; exec sleep 600' \
  2>>"$out/clients.log" &
clients+=($!)
xclock -geometry 180x180+620+80 2>>"$out/clients.log" &
clients+=($!)
xeyes -geometry 200x120+620+320 2>>"$out/clients.log" &
clients+=($!)
for name in "ravixclone demo" xclock xeyes; do
  xdotool search --sync --name "^$name\$" >/dev/null
done

# The pointer walks across the desktop and the eyes follow it.
for position in "100 500" "300 420" "500 380" "700 300" "820 560" "560 640"; do
  xdotool mousemove "${position% *}" "${position#* }"
  sleep 0.2
done

# The clients may still be drawing: a few tries until the two agree.
result=1
for _ in 1 2 3 4 5 6 7 8 9 10; do
  eval "$(xdotool getmouselocation --shell)"
  xwd -root -silent >"$out/screen.xwd" || break
  "$session" snapshot --run "$run" "$out/dongle.png" >/dev/null || break
  if "$xwdtool" compare "$out/screen.xwd" "$out/dongle.png" --exclude "$((X - 32)),$((Y - 32)),64,64" \
    --diff "$out/difference.png" >"$out/compare.txt"; then
    result=0
    break
  fi
  sleep 0.3
done
"$xwdtool" png "$out/screen.xwd" "$out/screen.png" && rm -f "$out/screen.xwd"

if [ "$result" -eq 0 ]; then
  echo "demo-xorg: the dongle shows the screen pixel for pixel (the cursor's surroundings aside): $out/screen.png, $out/dongle.png"
else
  echo "demo-xorg: the dongle's picture differs from the screen ($(cat "$out/compare.txt" 2>/dev/null)): $out/difference.png"
fi
exit "$result"
