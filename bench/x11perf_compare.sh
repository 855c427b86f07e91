#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# x11perf in a real Xorg with the mirror loaded against the same server
# without it, both running at once and every test alternating between them
# for a few rounds:
#
#   bench/x11perf_compare.sh [--build DIR] [--headlines FILE] [--tests "rect10 ..."]
#
# The mirror's server preloads the dongle emulator as a null sink
# (RAVIX_EMU_WIRE=null, no transfer log), so what is measured is the
# module's work on the server's thread, not the wire. Each round measures
# both servers, in turns of order; a row gives the median rates and the
# median of the rounds' ratios, which is appended to FILE as
# "x11perf_ratio_<test>: <mirror / reference>".
#
# The module is built against the Xorg SDK in DIR-xorg (or
# $RAVIX_BENCH_XORG_BUILD). Needs root, Xorg with the dummy driver and
# x11perf; without them, or when the mirror does not start or sends
# nothing while x11perf draws, it says so and appends nothing.
# RAVIX_BENCH_X11PERF_ROUNDS (default 3) and RAVIX_BENCH_X11PERF_TIME
# (seconds per x11perf run, default 1) set the length; x11perf adds about
# 5 s of its own to every run.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tag=x11perf
tests="rect10 seg10 ftext copywinwin10 putimage10"
. "$repo/bench/x11perf_lib.sh"
bench_options "$@"
prepare_xorg_bench

runs="$(mktemp -d /tmp/ravix-x11perf.XXXXXX)"
stop_all() { stop_sessions reference mirror; }
trap stop_all EXIT

bash "$session" start --run "$runs/reference" --build "$xorg_build" --no-module >/dev/null ||
  skip "the reference Xorg did not start"
RAVIX_EMU_WIRE=null RAVIX_EMU_LOG=0 bash "$session" start --run "$runs/mirror" --build "$xorg_build" >/dev/null ||
  skip "Xorg with the module did not start (log: $runs/mirror/Xorg.log)"
grep -q "ravix dongle set mode done" "$runs/mirror/Xorg.log" ||
  skip "the mirror did not log its start-up lines (log: $runs/mirror/Xorg.log)"
favour_server reference
favour_server mirror

# Transfer headers the emulated dongle has received so far.
headers() {
  bash "$session" ctl --run "$runs/mirror" status | sed -n 's/.* headers=\([0-9]*\).*/\1/p'
}

printf '%-14s %14s %14s %8s %12s\n' test reference/s mirror/s ratio blocks_sent
lines=()
for t in $tests; do
  mirrors=() references=() ratios=()
  sent=0
  for ((round = 0; round < rounds; round++)); do
    # The server that goes first changes every round (mirror, reference,
    # reference, mirror, ...), so that a drift of the machine's speed
    # favours neither.
    if [ $((round % 2)) -eq 1 ]; then r="$(rate reference "$t")"; fi
    before="$(headers)"
    m="$(rate mirror "$t")"
    sent=$((sent + $(headers) - before))
    if [ $((round % 2)) -eq 0 ]; then r="$(rate reference "$t")"; fi
    if [ -z "$m" ] || [ -z "$r" ]; then continue; fi
    mirrors+=("$m") references+=("$r")
    ratios+=("$(awk -v m="$m" -v r="$r" 'BEGIN { printf "%.3f", m / r }')")
  done
  if [ ${#ratios[@]} -eq 0 ]; then
    echo "x11perf: -$t gave no rate"
    continue
  fi
  ratio="$(printf '%.3f' "$(median "${ratios[@]}")")"
  printf '%-14s %14s %14s %8s %12s\n' "$t" "$(median "${references[@]}")" "$(median "${mirrors[@]}")" "$ratio" "$sent"
  if [ "$sent" -le 0 ]; then
    echo "x11perf: the mirror sent nothing to the dongle while -$t drew; its drawing is not mirrored yet"
    continue
  fi
  lines+=("x11perf_ratio_$t: $ratio")
done

if [ -n "$headlines" ] && [ ${#lines[@]} -gt 0 ]; then
  printf '%s\n' "${lines[@]}" >>"$headlines"
fi
# The servers' logs are kept only when something went wrong.
stop_all
rm -rf "$runs"
