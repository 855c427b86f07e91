#!/usr/bin/env bash
# The module in Xorg 21.1 with the dummy driver and the emulated dongle: the
# loader accepts it, the extension is there, a request to it is answered
# without error, the log holds no error but the module's own messages, and
# the server shuts down cleanly.
#   module_load_test.sh REPO BUILD TOOLS
set -uo pipefail
REPO="$1" BUILD="$2" TOOLS="$3"
. "$REPO/tests/xorg/session_lib.sh"

require_environment xdpyinfo nm

# The same server without the module: what this machine logs as errors by
# itself (no system bus, say) is not the module's doing.
session_start reference --no-module || skip "Xorg cannot start here: $(tail -n 3 "$RUN/server.out" 2>/dev/null)"
reference_log="$LOG"
session_stop

session_start load || { echo "FAIL: the server does not start with the module"; tail -n 30 "$RUN/Xorg.log"; exit 1; }

check "the loader loads the module" log_has "$LOG" 'LoadModule: "ravixclone"'
check "the module's version and ABI class are read" log_has "$LOG" 'module version = 1.2.64'
check "the extension module is initialised" log_has "$LOG" 'Initializing extension RavixClone'
check "clients see RAVIXCLONE-EXTENSION" bash -c 'xdpyinfo -queryExtensions | grep -q "RAVIXCLONE-EXTENSION"'

if module_functions | grep -qx ravixCloneStartMirror; then
  check "the desktop takes the screen's size" log_has "$LOG" 'XserverDesktopInit: desktop width: 1024, height: 768'
  check "the dongle is put into a mode" log_has "$LOG" 'RavixDongleInit: ravix dongle set mode done'
else
  echo "note: the module has no start-up sequence yet; only its entry is checked"
fi

before="$(log_count "$LOG" 'ProcRavixCloneExtDispatch')"
check "a request to the extension gets no error" "$TOOLS/ravix-xreq" RAVIXCLONE-EXTENSION
check "the request is logged once by the dispatcher" \
  test "$(log_count "$LOG" 'ProcRavixCloneExtDispatch')" -eq $((before + 1))

session_stop
check "the server ends cleanly" log_has "$LOG" 'Server terminated successfully'

foreign="$(foreign_errors "$LOG" "$reference_log")"
check "no error in the log but the module's own messages" test -z "$foreign"
[ -n "$foreign" ] && echo "$foreign" | sed 's/^/  error: /'

finish
