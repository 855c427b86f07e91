#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The module in Xorg 21.1 with the dummy driver and the emulated dongle: the
# loader accepts it, the extension is there, the mirror starts (desktop,
# dongle mode, the first picture on the dongle), a request to the extension
# is answered without error, the log holds no error but the module's own
# messages, and the server shuts down cleanly.
#   module_load_test.sh REPO BUILD TOOLS
set -uo pipefail
REPO="$1" BUILD="$2" TOOLS="$3"
. "$REPO/tests/xorg/session_lib.sh"

require_environment xdpyinfo xdotool xwd nm

reference_run load

session_start load || { echo "FAIL: the server does not start with the module"; tail -n 30 "$RUN/Xorg.log"; exit 1; }

check "the loader loads the module" log_has "$LOG" 'LoadModule: "ravixclone"'
check "the module's version and ABI class are read" log_has "$LOG" 'module version = 1.2.64'
check "the extension module is initialised" log_has "$LOG" 'Initializing extension RavixClone'
check "clients see RAVIXCLONE-EXTENSION" bash -c 'xdpyinfo -queryExtensions | grep -q "RAVIXCLONE-EXTENSION"'

check "the desktop takes the screen's size" log_has "$LOG" 'XserverDesktopInit: desktop width: 1024, height: 768'
check "the desktop keeps 32-bit pixels" log_has "$LOG" 'XserverDesktopInit: desktop color depth: 32'
check "the dongle's mode is chosen for 1024 x 768" log_has "$LOG" 'RavixDongleInit: ravix dongle mode index: 22'
check "the dongle is put into the mode" log_has "$LOG" 'RavixDongleInit: ravix dongle set mode done'
check "the dongle scans out 1024 x 768" bash -c "'$SESSION' ctl --run '$RUN' status | grep -q ' mode=1024x768 '"
check "the dongle shows the screen" screen_matches_dongle start
check "the dongle shows the cursor at the pointer" dongle_shows_cursor start-cursor

before="$(log_count "$LOG" 'ProcRavixCloneExtDispatch')"
check "a request to the extension gets no error" "$TOOLS/ravix-xreq" RAVIXCLONE-EXTENSION
check "the request is logged once by the dispatcher" \
  test "$(log_count "$LOG" 'ProcRavixCloneExtDispatch')" -eq $((before + 1))

session_stop
check_log_clean
finish
