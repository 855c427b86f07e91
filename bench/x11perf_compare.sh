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
build="build"
headlines=""
tests="rect10 seg10 ftext copywinwin10 putimage10"
rounds="${RAVIX_BENCH_X11PERF_ROUNDS:-3}"
seconds="${RAVIX_BENCH_X11PERF_TIME:-1}"

while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --headlines) headlines="$2"; shift 2 ;;
    --tests) tests="$2"; shift 2 ;;
    *) echo "x11perf_compare: unknown option $1" >&2; exit 2 ;;
  esac
done
xorg_build="${RAVIX_BENCH_XORG_BUILD:-$build-xorg}"
case "$xorg_build" in /*) ;; *) xorg_build="$repo/$xorg_build" ;; esac
session="$repo/scripts/xorg-session.sh"
command_line="bench/x11perf_compare.sh --build $build"

skip() {
  echo "x11perf: not measured: $*"
  echo "x11perf: the figures come from: $command_line (as root)"
  exit 0
}

[ "$(id -u)" -eq 0 ] || skip "Xorg with the dummy driver needs root"
command -v Xorg >/dev/null || skip "Xorg is not installed"
command -v x11perf >/dev/null || skip "x11perf is not installed (package x11-apps)"
pkg-config --exists xorg-server || skip "the Xorg SDK is not installed (package xserver-xorg-dev)"

echo "x11perf: building the module for Xorg in $xorg_build"
if ! { cmake -S "$repo" -B "$xorg_build" -DRAVIX_PLATFORM=xorg -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
       cmake --build "$xorg_build" -j"$(nproc)" --target ravixclone usbemu ravix-emu-ctl >/dev/null; }; then
  skip "the module did not build against the Xorg SDK"
fi

runs="$(mktemp -d /tmp/ravix-x11perf.XXXXXX)"
stop_all() {
  for s in reference mirror; do
    if [ -f "$runs/$s/session.env" ]; then bash "$session" stop --run "$runs/$s" >/dev/null 2>&1 || true; fi
  done
}
trap stop_all EXIT

display_of() { sed -n 's/^DISPLAY=//p' "$runs/$1/session.env"; }
pid_of() { sed -n 's/^PID=//p' "$runs/$1/session.env"; }

# The servers share one CPU and x11perf has another, all ahead of other
# work on the machine, so that both servers are measured alike and builds
# running beside them disturb the figures less.
cpus="$(nproc)"
server_cpu=$((cpus > 1 ? cpus - 2 : 0))
client_cpu=$((cpus > 1 ? cpus - 1 : 0))
favour_server() {
  taskset -a -pc "$server_cpu" "$(pid_of "$1")" >/dev/null 2>&1 || true
  renice -n -10 -p "$(pid_of "$1")" >/dev/null 2>&1 || true
}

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

# Operations per second of one run of an x11perf test.
rate() {
  DISPLAY="$(display_of "$1")" nice -n -10 taskset -c "$client_cpu" \
    x11perf -repeat 1 -time "$seconds" "-$2" 2>/dev/null |
    sed -n 's/.*(\([0-9.]*\)\/sec).*/\1/p' | tail -n 1
}

median() {
  printf '%s\n' "$@" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else if (NR) printf "%.10g\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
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
