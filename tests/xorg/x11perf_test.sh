#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# x11perf tests in Xorg 21.1 with the module, at one colour depth: each test
# draws once and then pauses with its window drawn; the dongle's picture is
# compared with `xwd -root` in that pause, and again after the window has
# gone. At depth 8 the screen's pixel values are read through the dongle's
# fixed palette, as the dongle shows them.
#   x11perf_test.sh REPO BUILD TOOLS DEPTH TEST...   the given tests (without "-")
#   x11perf_test.sh REPO BUILD TOOLS DEPTH all       every test of `x11perf -help`,
#                                                    only with RAVIX_NIGHTLY set
set -uo pipefail
REPO="$1" BUILD="$2" TOOLS="$3" DEPTH="$4"
shift 4
. "$REPO/tests/xorg/session_lib.sh"

if [ "${1:-}" = all ] && [ -z "${RAVIX_NIGHTLY:-}" ]; then
  skip "the sweep of every x11perf test runs in make nightly (RAVIX_NIGHTLY=1)"
fi
require_environment xdpyinfo xdotool xwd xsetroot x11perf stdbuf nm

# Every test x11perf offers: the help's lines from -dot on name one each.
all_tests() {
  x11perf -help 2>&1 | sed -n '/^    -dot /,$ s/^    -\([A-Za-z0-9]*\) .*/\1/p'
}
if [ "${1:-}" = all ]; then
  mapfile -t tests < <(all_tests)
  [ "${#tests[@]}" -gt 0 ] || { echo "FAIL: x11perf lists no tests"; exit 1; }
else
  tests=("$@")
  # A name x11perf does not offer would end it before a result, with and
  # without the module alike, and so pass unseen.
  offered="$(all_tests)"
  for test in "${tests[@]}"; do
    grep -qxF -- "$test" <<<"$offered" || { echo "FAIL: x11perf offers no test -$test"; exit 1; }
  done
fi
[ "$DEPTH" = 8 ] && COMPARE_INDEXED=palette

reference_run "x11perf-$DEPTH" --depth "$DEPTH"
session_start "x11perf-$DEPTH" --depth "$DEPTH" ||
  { echo "FAIL: the server does not start with the module"; tail -n 30 "$RUN/Xorg.log"; exit 1; }
perf=""
trap '[ -n "$perf" ] && kill "$perf" 2>/dev/null; session_stop' EXIT
xdotool mousemove 1010 760
xsetroot -solid '#1c2833'

no_result() { ! grep -qF ' reps @ ' "$1"; }

# x11perf's first result line in the file, or the end of x11perf (the
# process) without one.
result_or_end() {  # FILE PID
  local tries=300
  until grep -qF ' reps @ ' "$1" || ! kill -0 "$2" 2>/dev/null; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

passed=0
ended=()
for test in "${tests[@]}"; do
  failures_before=$failures
  out="$RUN/x11perf-$test.txt"
  stdbuf -oL x11perf -repeat 2 -pause 120 -reps 5 "-$test" >"$out" 2>&1 &
  perf=$!
  result_or_end "$out" "$perf"
  if grep -qF ' reps @ ' "$out"; then
    check "x11perf -$test: its window is on the dongle" screen_matches_dongle "x11perf-$test"
  elif ! kill -0 "$perf" 2>/dev/null; then
    # Ended by itself before its first result: tried again below on the
    # server without the module.
    ended+=("$test")
    wait "$perf" 2>/dev/null
    perf=""
    continue
  else
    check "x11perf -$test runs" false
    cat "$out"
  fi
  kill "$perf" 2>/dev/null
  wait "$perf" 2>/dev/null
  perf=""
  check "x11perf -$test: the screen after its window went" screen_matches_dongle "x11perf-$test-after"
  [ "$failures" -eq "$failures_before" ] && passed=$((passed + 1))
done

check "the server still runs" server_running
session_stop
check_log_clean

# Tests that x11perf could not run with the module: each must fail the
# same way without it (x11perf itself, or what this server lacks).
if [ "${#ended[@]}" -gt 0 ]; then
  session_start "x11perf-$DEPTH-without-module" --no-module --depth "$DEPTH" ||
    { echo "FAIL: the server does not start without the module"; exit 1; }
  for test in "${ended[@]}"; do
    out="$RUN/x11perf-$test.txt"
    (timeout 30 x11perf -repeat 1 -reps 5 "-$test" >"$out" 2>&1) 2>/dev/null
    check "x11perf -$test ends without a result with and without the module" no_result "$out"
  done
  session_stop
fi
echo "x11perf depth $DEPTH: $passed of $((${#tests[@]} - ${#ended[@]})) tests match; ${#ended[@]} that x11perf cannot run here: ${ended[*]}"
finish
