#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Drawing with a dongle in trouble, in a real Xorg: x11perf -rect10 and
# -putimage100, and 100 xsetroot, on four servers running at once and
# measured in rounds of alternating order:
#
#   reference    the same server without the module
#   no-dongle    the module, no dongle on the bus
#   unclaimable  the module, a dongle that is there but cannot be claimed
#                (another program holds it: RAVIX_EMU_FAULTS=claim-error)
#   time-outs    the module, a dongle whose every transfer times out and
#                really waits for it (the driver's 10 s time-out scaled to
#                100 ms: RAVIX_EMU_FAULTS=timeout:sticky,
#                RAVIX_EMU_WIRE=timeout-scale=0.01)
#
#   bench/trouble_compare.sh [--build DIR] [--headlines FILE] [--tests "rect10 ..."]
#
# Before the rounds the module's servers draw for WARM_UP seconds, so that
# the troubled ones' re-attach attempts have backed off to their longest
# wait, as on a desktop that has run for a while. A row gives the median
# rates and the median of each troubled server's ratios to the no-dongle
# server of the same round, which is appended to FILE as
# "trouble_ratio_<server>_<test>: <ratio>". The time-out
# server's log tells how many time-outs blocked it. The machine's load
# (uptime) is printed before and after: other work on the machine changes
# the figures.
#
# Needs what bench/x11perf_compare.sh needs. RAVIX_BENCH_X11PERF_ROUNDS
# (default 5 here), RAVIX_BENCH_X11PERF_TIME (seconds per x11perf run, default 1)
# and RAVIX_BENCH_TROUBLE_WARM_UP (default 20 s) set the length.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tag=trouble
tests="rect10 putimage100 xsetroot100"
servers="reference no-dongle unclaimable time-outs"
warm_up="${RAVIX_BENCH_TROUBLE_WARM_UP:-20}"
. "$repo/bench/x11perf_lib.sh"
bench_options "$@"
rounds="${RAVIX_BENCH_X11PERF_ROUNDS:-5}"
prepare_xorg_bench

runs="$(mktemp -d /tmp/ravix-trouble.XXXXXX)"
# shellcheck disable=SC2086
stop_all() { stop_sessions $servers; }
trap stop_all EXIT

start_server() {
  local name="$1"
  shift
  env "$@" RAVIX_EMU_LOG=0 bash "$session" start --run "$runs/$name" --build "$xorg_build" >/dev/null ||
    skip "the $name server did not start (log: $runs/$name/Xorg.log)"
  favour_server "$name"
}
bash "$session" start --run "$runs/reference" --build "$xorg_build" --no-module >/dev/null ||
  skip "the reference Xorg did not start"
favour_server reference
start_server no-dongle RAVIX_EMU_DEVICES=0
start_server unclaimable RAVIX_EMU_FAULTS=claim-error
start_server time-outs RAVIX_EMU_FAULTS=timeout:sticky RAVIX_EMU_WIRE=timeout-scale=0.01
for name in no-dongle unclaimable time-outs; do
  grep -q "no ravix dongle available now" "$runs/$name/Xorg.log" ||
    skip "the $name server did not start without a usable dongle (log: $runs/$name/Xorg.log)"
done

# 100 root backgrounds; their rate per second.
xsetroot100() {
  local start end i
  start="$(date +%s%N)"
  for i in $(seq 1 100); do as_client "$1" xsetroot -solid "$(printf '#%02x4060' "$i")"; done
  end="$(date +%s%N)"
  awk -v n=100 -v ns=$((end - start)) 'BEGIN { printf "%.1f\n", n * 1e9 / ns }'
}
measure() {
  if [ "$2" = xsetroot100 ]; then xsetroot100 "$1"; else rate "$1" "$2"; fi
}

echo "trouble: load before: $(uptime)"
echo "trouble: the module's servers draw for $warm_up s first"
stop_warm_up=$(($(date +%s) + warm_up))
while [ "$(date +%s)" -lt "$stop_warm_up" ]; do
  for name in no-dongle unclaimable time-outs; do as_client "$name" xsetroot -solid '#204060'; done
done
timeouts_before="$(grep -c 'Connection timed out' "$runs/time-outs/Xorg.log" || true)"
measuring_since="$(date +%s)"

troubled="unclaimable time-outs"
printf '%-12s %12s %12s %12s %12s %10s %10s\n' test reference/s no-dongle/s unclaimable/s time-outs/s unclaim. time-outs
lines=()
for t in $tests; do
  declare -A rates=() ratios=()
  for ((round = 0; round < rounds; round++)); do
    # The order of the servers turns every round, so that a drift of the
    # machine's speed favours none; each troubled server's ratio is taken
    # to the no-dongle server of the same round.
    order="$servers"
    [ $((round % 2)) -eq 1 ] && order="$(echo "$servers" | tr ' ' '\n' | tac | tr '\n' ' ')"
    declare -A this=()
    for name in $order; do this[$name]="$(measure "$name" "$t")"; done
    for name in $servers; do [ -n "${this[$name]}" ] && rates[$name]="${rates[$name]:-} ${this[$name]}"; done
    for name in $troubled; do
      [ -n "${this[$name]}" ] && [ -n "${this[no-dongle]}" ] &&
        ratios[$name]="${ratios[$name]:-} $(awk -v a="${this[$name]}" -v b="${this[no-dongle]}" 'BEGIN { printf "%.3f", a / b }')"
    done
    unset this
  done
  row=()
  # shellcheck disable=SC2086
  for name in $servers; do row+=("$(median ${rates[$name]:-})"); done
  # shellcheck disable=SC2086
  for name in $troubled; do row+=("$(printf '%.3f' "$(median ${ratios[$name]:-0})")"); done
  unset rates ratios
  if [ -z "${row[1]}" ]; then
    echo "trouble: -$t gave no rate on the no-dongle server"
    continue
  fi
  printf '%-12s %12s %12s %12s %12s %10s %10s\n' "$t" "${row[@]}"
  lines+=("trouble_ratio_unclaimable_$t: ${row[4]}" "trouble_ratio_timeouts_$t: ${row[5]}")
done
measured=$(($(date +%s) - measuring_since))
timeouts_after="$(grep -c 'Connection timed out' "$runs/time-outs/Xorg.log" || true)"
echo "trouble: the time-out server was blocked by $((timeouts_after - timeouts_before)) time-outs of 100 ms in the $measured s measured"
echo "trouble: load after: $(uptime)"

if [ -n "$headlines" ] && [ ${#lines[@]} -gt 0 ]; then
  printf '%s\n' "${lines[@]}" >>"$headlines"
fi
# The servers' logs are kept only when something went wrong.
stop_all
rm -rf "$runs"
