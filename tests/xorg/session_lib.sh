# Helpers of the tests that run the module in a real Xorg (sourced).
#
# A test sets REPO (the source tree), BUILD (the Xorg build directory) and
# TOOLS (where ravix-xwd and ravix-xreq are) before sourcing this file, and
# calls session_start / session_stop; the session is stopped when the test
# exits. Checks print "ok: ..." or "FAIL: ..."; finish prints the count and
# gives the exit status. A test that cannot run here exits 77 (skipped).

SESSION="$REPO/scripts/xorg-session.sh"
MODULE="$BUILD/module/libravixclone.so"
RUN=""
failures=0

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
  RUN="$BUILD/tests/xorg/run/$name"
  rm -rf "$RUN"
  mkdir -p "$RUN"
  local out
  out="$("$SESSION" start --run "$RUN" --build "$BUILD" "$@")" || return 1
  SESSION_LIVE=1
  DISPLAY="$(echo "$out" | sed -n 's/^DISPLAY=//p')"
  LOG="$(echo "$out" | sed -n 's/^LOG=//p')"
  export DISPLAY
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

# Whether the dongle's monitor shows the screen: `xwd -root` against the
# emulator's snapshot, with the pointer's surroundings left out (the dongle
# shows the cursor drawn into its picture, the dump does not). Drawing of
# other clients may still be on its way: the comparison is repeated a few
# times before it counts as failed. Pictures and the difference are kept in
# the session directory under NAME.
screen_matches_dongle() {
  local name="$1" tries="${2:-10}" try x y
  for try in $(seq 1 "$tries"); do
    eval "$(xdotool getmouselocation --shell)"
    x="$X" y="$Y"
    xwd -root -silent >"$RUN/$name.xwd" || return 1
    "$SESSION" snapshot --run "$RUN" "$RUN/$name-dongle.png" >/dev/null || return 1
    if "$TOOLS/ravix-xwd" compare "$RUN/$name.xwd" "$RUN/$name-dongle.png" \
      --exclude "$((x - 32)),$((y - 32)),64,64" --diff "$RUN/$name-diff.png" >"$RUN/$name-compare.txt"; then
      return 0
    fi
    sleep 0.2
  done
  cat "$RUN/$name-compare.txt"
  return 1
}
