# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154 # its variables are shared with the sourcing script
# Helpers of the comparisons in a real Xorg (sourced by bench/*_compare.sh):
# whether they can run here, the module built for Xorg, the sessions'
# displays and processes, the CPUs they run on, x11perf rates and medians.
# The caller sets `repo` and `tag` (its name: bench/<tag>_compare.sh) and
# takes its options with bench_options; then it sets `runs`, the directory
# holding one session directory per server.

# The comparisons' options, after the caller set `tag` and its default
# `tests`: --build DIR (default build; the module is built for Xorg in
# DIR-xorg, or $RAVIX_BENCH_XORG_BUILD), --headlines FILE, --tests "...".
# Sets build, headlines, tests, xorg_build, session, command_line, and the
# length of a run: rounds (RAVIX_BENCH_X11PERF_ROUNDS, default 3) and
# seconds (RAVIX_BENCH_X11PERF_TIME, default 1).
bench_options() {
  build="build"
  headlines=""
  rounds="${RAVIX_BENCH_X11PERF_ROUNDS:-3}"
  seconds="${RAVIX_BENCH_X11PERF_TIME:-1}"
  while [ $# -gt 0 ]; do
    case "$1" in
      --build) build="$2"; shift 2 ;;
      --headlines) headlines="$2"; shift 2 ;;
      --tests) tests="$2"; shift 2 ;;
      *) echo "${tag}_compare: unknown option $1" >&2; exit 2 ;;
    esac
  done
  xorg_build="${RAVIX_BENCH_XORG_BUILD:-$build-xorg}"
  case "$xorg_build" in /*) ;; *) xorg_build="$repo/$xorg_build" ;; esac
  session="$repo/scripts/xorg-session.sh"
  command_line="bench/${tag}_compare.sh --build $build"
}

# skip REASON: says why nothing is measured and how to measure it; the
# comparison ends without failing.
skip() {
  echo "$tag: not measured: $*"
  echo "$tag: the figures come from: $command_line (as root)"
  exit 0
}

# Root, Xorg, x11perf and the SDK, and the module, the emulator and its
# control tool built for Xorg in xorg_build, with the caller's further build
# targets in the array `xorg_targets`; skips otherwise.
prepare_xorg_bench() {
  [ "$(id -u)" -eq 0 ] || skip "Xorg with the dummy driver needs root"
  command -v Xorg >/dev/null || skip "Xorg is not installed"
  command -v x11perf >/dev/null || skip "x11perf is not installed (package x11-apps)"
  pkg-config --exists xorg-server || skip "the Xorg SDK is not installed (package xserver-xorg-dev)"
  echo "$tag: building the module for Xorg in $xorg_build"
  if ! { cmake -S "$repo" -B "$xorg_build" -DRAVIX_PLATFORM=xorg -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
         cmake --build "$xorg_build" -j"$(nproc)" --target ravixclone usbemu ravix-emu-ctl ${xorg_targets[@]+"${xorg_targets[@]}"} >/dev/null; }; then
    skip "the module did not build against the Xorg SDK"
  fi
}

# Stops the named sessions that were started.
stop_sessions() {
  local s
  for s in "$@"; do
    if [ -f "$runs/$s/session.env" ]; then bash "$session" stop --run "$runs/$s" >/dev/null 2>&1 || true; fi
  done
}

display_of() { sed -n 's/^DISPLAY=//p' "$runs/$1/session.env"; }
pid_of() { sed -n 's/^PID=//p' "$runs/$1/session.env"; }

# The servers share one CPU and the clients have another, all ahead of other
# work on the machine, so that the servers are measured alike and builds
# running beside them disturb the figures less. By default the last two
# CPUs; RAVIX_BENCH_SERVER_CPU and RAVIX_BENCH_CLIENT_CPU choose others, for
# a run beside another benchmark that holds those.
cpus="$(nproc)"
server_cpu="${RAVIX_BENCH_SERVER_CPU:-$((cpus > 1 ? cpus - 2 : 0))}"
client_cpu="${RAVIX_BENCH_CLIENT_CPU:-$((cpus > 1 ? cpus - 1 : 0))}"
favour_server() {
  taskset -a -pc "$server_cpu" "$(pid_of "$1")" >/dev/null 2>&1 || true
  renice -n -10 -p "$(pid_of "$1")" >/dev/null 2>&1 || true
}

# As a client of the session's server, on the clients' CPU: COMMAND...
as_client() {
  local session="$1"
  shift
  DISPLAY="$(display_of "$session")" nice -n -10 taskset -c "$client_cpu" "$@"
}

# Operations per second of one run of an x11perf test (x11perf pads rates
# below 100,000 with spaces: "( 40200.0/sec)").
rate() {
  as_client "$1" x11perf -repeat 1 -time "$seconds" "-$2" 2>/dev/null |
    sed -n 's/.*( *\([0-9.]*\)\/sec).*/\1/p' | tail -n 1
}

median() {
  printf '%s\n' "$@" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else if (NR) printf "%.10g\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One x11perf run of TEST on SESSION with a fixed number of reps, so without
# x11perf's own calibration (about 2.5 s per test): "OBJECTS RATE", the
# objects it drew and their rate per second. A rep is a batch of objects
# whose size x11perf sets per test.
fixed_run() {
  as_client "$1" x11perf -repeat 1 -reps "$3" "-$2" 2>/dev/null |
    sed -n 's/^ *\([0-9]*\) reps @.*( *\([0-9.]*\)\/sec).*/\1 \2/p' | tail -n 1
}

# The reps of TEST that take about `seconds` on SESSION: one rep, then a
# quarter of the time, then scaled. Empty when x11perf gives no rate.
reps_for() {
  local out objects rate reps
  out="$(fixed_run "$1" "$2" 1)"
  [ -n "$out" ] || return 0
  objects="${out% *}" rate="${out#* }"
  reps="$(awk -v r="$rate" -v o="$objects" -v s="$seconds" 'BEGIN { n = int(r * s / 4 / o); print n < 1 ? 1 : n }')"
  if [ "$reps" -gt 1 ]; then
    out="$(fixed_run "$1" "$2" "$reps")"
    [ -n "$out" ] || return 0
    rate="${out#* }"
  fi
  awk -v r="$rate" -v o="$objects" -v s="$seconds" 'BEGIN { n = int(r * s / o); print n < 1 ? 1 : n }'
}
