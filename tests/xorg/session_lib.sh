# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Helpers of the tests that run the module in a real Xorg (sourced).
#
# A test sets REPO (the source tree), BUILD (the Xorg build directory) and
# TOOLS (where ravix-xwd and ravix-xreq are) before sourcing this file, and
# calls session_start / session_stop; the session is stopped when the test
# exits. Checks print "ok: ..." or "FAIL: ..."; finish prints the count and
# gives the exit status. A test that cannot run here exits 77 (skipped).
#
# With RAVIX_XORG_DEFER=MS in the environment every session with the module
# runs it in the deferred update mode (xorg-session.sh start --defer MS):
# the dongle then gets each picture a deferral later, from the module's
# sender thread, and the picture comparisons first wait until nothing more
# reaches the dongle.

SESSION="$REPO/scripts/xorg-session.sh"
MODULE="$BUILD/module/libravixclone.so"
RUN=""
failures=0

# True when the sessions run the module's deferred update mode.
deferred() { [ -n "${RAVIX_XORG_DEFER:-}" ]; }

skip() {
  echo "SKIP: $*"
  exit 77
}

check() {
  local what="$1"
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAIL: $what"
    failures=$((failures + 1))
  fi
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; X log: ${LOG:-none}"
    exit 1
  fi
  exit 0
}

# Tests need root, the server and the clients they drive; otherwise they
# cannot run here and are skipped.
require_environment() {
  [ "$(id -u)" -eq 0 ] || skip "Xorg with the dummy driver needs root"
  command -v Xorg >/dev/null || skip "Xorg is not installed"
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  [ -e "$MODULE" ] || skip "no module at $MODULE"
}

# session_start NAME [xorg-session.sh start options]: a session in its own
# directory under the build tree; sets DISPLAY and LOG.
session_start() {
  local name="$1"
  shift
  # The deferred runs of a test keep their own session directories.
  deferred && name="$name-deferred"
  RUN="$BUILD/tests/xorg/run/$name"
  rm -rf "$RUN"
  mkdir -p "$RUN"
  local out defer=()
  if deferred; then
    case " $* " in *" --no-module "* | *" --installed "*) ;; *) defer=(--defer "$RAVIX_XORG_DEFER") ;; esac
  fi
  out="$("$SESSION" start --run "$RUN" --build "$BUILD" "$@" ${defer[@]+"${defer[@]}"})" || return 1
  SESSION_LIVE=1
  DISPLAY="$(echo "$out" | sed -n 's/^DISPLAY=//p')"
  LOG="$(echo "$out" | sed -n 's/^LOG=//p')"
  export DISPLAY
}

# Clients a test starts in the background: their process ids, ended by
# stop_clients.
clients=()
stop_clients() {
  local pid
  for pid in ${clients[@]+"${clients[@]}"}; do kill "$pid" 2>/dev/null; done
  for pid in ${clients[@]+"${clients[@]}"}; do wait "$pid" 2>/dev/null; done
  clients=()
}

session_stop() {
  if [ -n "$RUN" ] && [ -n "${SESSION_LIVE:-}" ]; then
    "$SESSION" stop --run "$RUN" >/dev/null
  fi
  SESSION_LIVE=""
}
trap session_stop EXIT

# The messages of the log's error lines, without their time stamps.
error_lines() {
  sed -n 's/^\[ *[0-9.]*\] (EE) \{0,1\}//p' "$1"
}

# Whether one error line is a message of the module: every message of the
# module is logged as an error; each begins with "KVQ:" or with the name
# of the module function that writes it (followed by ":" or nothing), or is
# the empty first line of a message that begins with a line break.
module_functions() {
  nm -D --defined-only "$MODULE" | awk '{print $3}'
}

is_module_line() {
  local line="$1" first
  [ -z "$line" ] && return 0
  case "$line" in KVQ:*) return 0 ;; esac
  first="${line%%:*}"
  grep -qxF -- "$first" "$RUN/module-functions"
}

# The error lines of LOG that are neither in the reference run's log nor
# the module's own messages.
foreign_errors() {
  local log="$1" reference="$2"
  module_functions >"$RUN/module-functions"
  error_lines "$reference" | sort -u >"$RUN/reference-errors"
  error_lines "$log" | while IFS= read -r line; do
    grep -qxF -- "$line" "$RUN/reference-errors" && continue
    is_module_line "$line" && continue
    echo "$line"
  done
}

log_has() {
  grep -qF -- "$2" "$1"
}

log_count() {
  grep -cF -- "$2" "$1" || true
}

# The pointer's position: X and Y.
pointer_position() {
  eval "$(xdotool getmouselocation --shell)"
}

# The bytes the dongle has received so far.
dongle_bytes() {
  "$SESSION" ctl --run "$RUN" status | sed -n 's/.* bytes=\([0-9]*\).*/\1/p'
}

# In the deferred mode: until no byte has reached the dongle for ten
# deferrals (at least 50 ms), the module's sender thread has sent what the
# drawing so far asked for; at most 10 s.
wait_for_flush() {
  deferred || return 0
  local quiet before now tries=200
  quiet="$(awk -v ms="$RAVIX_XORG_DEFER" 'BEGIN { s = ms * 10 / 1000; if (s < 0.05) s = 0.05; print s }')"
  before="$(dongle_bytes)"
  while [ "$tries" -gt 0 ]; do
    sleep "$quiet"
    now="$(dongle_bytes)"
    [ -n "$now" ] && [ "$now" = "$before" ] && return 0
    before="$now"
    tries=$((tries - 1))
  done
  return 1
}

# A check that holds once the module has done what a request asked for: in
# the deferred mode the sender thread does it after the request returned.
settled() {
  if deferred; then eventually "$@"; else "$@"; fi
}

# How often a picture comparison is tried: a mode change holds the deferred
# mode's pictures back for its 5 s pause.
compare_tries() {
  if deferred; then echo 50; else echo 10; fi
}

# compare_once NAME [ravix-xwd compare options]: `xwd -root` against the
# emulator's snapshot once; the pictures, the difference and the result
# line are kept in the session directory under NAME. COMPARE_INDEXED=palette
# reads an 8-bit screen through the dongle's palette.
compare_once() {
  local name="$1"
  shift
  wait_for_flush
  xwd -root -silent >"$RUN/$name.xwd" || return 1
  "$SESSION" snapshot --run "$RUN" "$RUN/$name-dongle.png" >/dev/null || return 1
  "$TOOLS/ravix-xwd" compare "$RUN/$name.xwd" "$RUN/$name-dongle.png" "$@" \
    ${COMPARE_INDEXED:+--indexed "$COMPARE_INDEXED"} --diff "$RUN/$name-diff.png" >"$RUN/$name-compare.txt"
}

# Whether the dongle's monitor shows the screen: `xwd -root` against the
# emulator's snapshot, with the pointer's surroundings left out (the dongle
# shows the cursor drawn into its picture, the dump does not). Drawing of
# other clients may still be on its way: the comparison is repeated a few
# times before it counts as failed.
screen_matches_dongle() {
  local name="$1" tries="${2:-$(compare_tries)}"
  for _ in $(seq 1 "$tries"); do
    pointer_position
    compare_once "$name" --exclude "$((X - 32)),$((Y - 32)),64,64" ${COMPARE_OFFSET:+--offset "$COMPARE_OFFSET"} &&
      return 0
    sleep 0.2
  done
  cat "$RUN/$name-compare.txt"
  return 1
}

# screen_matches_dongle_at NAME X,Y: the same with the screen's top left
# pixel shown at (X, Y) of the monitor (a screen larger than the dongle's
# mode shows its top left part).
screen_matches_dongle_at() {
  COMPARE_OFFSET="$2" screen_matches_dongle "$1"
}

# Whether the dongle scans out the mode WxH.
dongle_in_mode() {
  "$SESSION" ctl --run "$RUN" status | grep -q " mode=$1 "
}

# The same without leaving anything out: for a screen whose cursor is
# hidden.
screen_equals_dongle() {
  local name="$1" tries="${2:-$(compare_tries)}"
  for _ in $(seq 1 "$tries"); do
    compare_once "$name" && return 0
    sleep 0.2
  done
  cat "$RUN/$name-compare.txt"
  return 1
}

# Whether the dongle shows a cursor at the pointer: the dongle's picture
# differs from the screen, and only within the pointer's surroundings
# (COMPARE_OFFSET as for screen_matches_dongle_at).
dongle_shows_cursor() {
  local name="$1" tries="${2:-$(compare_tries)}" line count x1 y1 x2 y2
  for _ in $(seq 1 "$tries"); do
    pointer_position
    compare_once "$name" ${COMPARE_OFFSET:+--offset "$COMPARE_OFFSET"}
    line="$(cat "$RUN/$name-compare.txt")"
    read -r count x1 y1 x2 y2 < <(echo "$line" | sed -n 's/.*differing \([0-9]*\) box \([0-9-]*\),\([0-9-]*\)-\([0-9-]*\),\([0-9-]*\).*/\1 \2 \3 \4 \5/p')
    if [ -n "$count" ] && [ "$count" -gt 0 ] && [ "$x1" -ge $((X - 32)) ] && [ "$y1" -ge $((Y - 32)) ] &&
      [ "$x2" -le $((X + 32)) ] && [ "$y2" -le $((Y + 32)) ]; then
      return 0
    fi
    sleep 0.2
  done
  echo "pointer at $X,$Y; $line"
  return 1
}

# Whether the session's server still runs and answers clients.
server_running() {
  # shellcheck disable=SC1091
  (. "$RUN/session.env" && kill -0 "$PID" 2>/dev/null) && xdpyinfo >/dev/null 2>&1
}

# eventually COMMAND...: true as soon as COMMAND succeeds; false when it
# has not within 30 s. For what the server does after a client's request
# has returned (a re-attach's mode set, say).
eventually() {
  local tries=300
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# updates_until COMMAND...: keeps the screen changing (the root window's
# background, every 0.2 s) until COMMAND succeeds; false when it has not
# within 30 s. For what the module does on an update once a re-attach's
# back-off is over.
updates_until() {
  local tries=150
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    xsetroot -solid "$(printf '#%02x5a70' $((tries % 2 * 16 + 40)))"
    sleep 0.2
  done
}

# wait_for_line FILE PATTERN: until a line of FILE matches the extended
# regular expression PATTERN (or 30 s have passed).
wait_for_line() {
  eventually grep -qE -- "$2" "$1"
}

# reference_run NAME: the same server without the module, so that what this
# machine logs as errors by itself (no system bus, say) is not taken for
# the module's doing. Sets REFERENCE_LOG; skips the test when the server
# cannot start here at all.
reference_run() {
  session_start "$1-reference" --no-module || skip "Xorg cannot start here: $(tail -n 3 "$RUN/server.out" 2>/dev/null)"
  REFERENCE_LOG="$LOG"
  session_stop
}

# check_log_clean: after session_stop, the server ended cleanly and its log
# holds no error but the reference run's and the module's own messages.
check_log_clean() {
  check "the server ends cleanly" log_has "$LOG" 'Server terminated successfully'
  local foreign
  foreign="$(foreign_errors "$LOG" "$REFERENCE_LOG")"
  check "no error in the log but the module's own messages" test -z "$foreign"
  [ -n "$foreign" ] && while read -r line; do echo "  error: $line"; done <<<"$foreign"
  return 0
}
