#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The mirror against its peers, side by side in one run of real Xorg servers
# (dummy driver, 1024 x 768 x 24), all running at once:
#
#   reference      the server without any mirror
#   default_null   this module, default mode, the emulator as null sink
#   default_usb2   this module, default mode, the emulator on the modelled
#                  USB 2.0 wire (RAVIX_EMU_WIRE=usb2: 125 us per call plus
#                  its bytes at 53,248,000 B/s, slept to absolute deadlines)
#   deferred_usb2  this module, deferred mode (xorg-session.sh --defer MS),
#                  the usb2 wire
#   tigervnc       the TigerVNC Xorg module (Load "vnc", SecurityTypes None)
#   x11vnc         x11vnc on a server like the reference
#
# Each VNC server has an RFB client of our own (bench/mirror_probe pull:
# RFB 3.8, security None, Raw, one incremental update request at a time)
# pulling its updates, as the emulated dongle takes the module's.
#
#   bench/mirror_compare.sh [--build DIR] [--headlines FILE] [--tests "rect10 ..."]
#
# 1. x11perf: every test on every server in ROUNDS rounds, the order of the
#    servers turning every round; each run draws a fixed number of reps
#    chosen per server and test for about RAVIX_BENCH_X11PERF_TIME seconds
#    (x11perf's own calibration would add 2.5 s per run). A server's ratio
#    of a test is the median over the rounds of its rate over the
#    reference's in the same round; its figure the geometric mean of those
#    over the tests: x11perf_geomean_<server>.
# 2. Full-screen delivery: an application redraws a 1024 x 768 window as
#    fast as it can (a PutImage of a new picture and XSync per frame) for
#    RAVIX_BENCH_DELIVERY_TIME seconds on each server, in
#    RAVIX_BENCH_DELIVERY_ROUNDS rounds of turning order; medians. Frames reaching the
#    sink are its pixel bytes over the 3,145,728 of a 1024 x 768 x 32 frame,
#    per second: delivery_fps_<server>; on the usb2 wire also over its limit
#    of 53,248,000 / 3,145,728 = 16.93 frames/s: delivery_fill_<server>.
#    The application's frame rate over its rate on the reference:
#    app_fps_ratio_<server>.
# 3. Latency: RAVIX_BENCH_LATENCY_SAMPLES times an 8 x 8 fill of a new
#    colour and XSync, then the time until the pixel is in the dongle's
#    scanned-out frame (the emulator's wait-pixel, which on the usb2 wire
#    also waits for the end of the call that carried it) or in an update at
#    the RFB client; the median: latency_ms_<server> (not on the null sink,
#    which does not write the pixels into the dongle's memory).
#
# The servers share one CPU (RAVIX_BENCH_SERVER_CPU), the X clients another
# (RAVIX_BENCH_CLIENT_CPU), and the RFB clients and x11vnc a third
# (RAVIX_BENCH_SINK_CPU; by default the third-to-last), all at nice -10.
# RAVIX_BENCH_DEFER_MS (default 5) is the deferred mode's time. Length:
# RAVIX_BENCH_MIRROR_ROUNDS (default 5), RAVIX_BENCH_X11PERF_TIME (default
# 1), RAVIX_BENCH_DELIVERY_TIME (default 4), RAVIX_BENCH_DELIVERY_ROUNDS
# (default 3), RAVIX_BENCH_LATENCY_SAMPLES (default 40): about 11 minutes
# with the defaults. A server that cannot
# start (x11vnc or the TigerVNC module not installed: scripts/install-deps.sh
# bench) leaves its rows out and says so. Needs what bench/x11perf_compare.sh
# needs.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tag=mirror
tests="rect10 rect500 seg10 line500 ftext aa10text copywinwin10 copywinwin500 scroll500 putimage10 putimage500 shmput500 compwinwin500 trap10"
. "$repo/bench/x11perf_lib.sh"
bench_options "$@"
rounds="${RAVIX_BENCH_MIRROR_ROUNDS:-5}"
delivery_seconds="${RAVIX_BENCH_DELIVERY_TIME:-4}"
delivery_rounds="${RAVIX_BENCH_DELIVERY_ROUNDS:-3}"
latency_samples="${RAVIX_BENCH_LATENCY_SAMPLES:-40}"
defer_ms="${RAVIX_BENCH_DEFER_MS:-5}"
sink_cpu="${RAVIX_BENCH_SINK_CPU:-$((cpus > 2 ? cpus - 3 : 0))}"
frame_bytes=$((1024 * 768 * 4))
wire_limit_fps="$(awk -v f="$frame_bytes" 'BEGIN { printf "%.3f", 53248000 / f }')"
xorg_targets=(mirror_probe)
prepare_xorg_bench
probe="$xorg_build/bench/mirror_probe"

runs="$(mktemp -d /tmp/ravix-mirror.XXXXXX)"
servers=""
declare -A port=() puller=()
x11vnc_pid=""
stop_pullers() {
  local s
  for s in "${!puller[@]}"; do kill "${puller[$s]}" 2>/dev/null || true; done
  puller=()
}
stop_all() {
  stop_pullers
  if [ -n "$x11vnc_pid" ]; then kill "$x11vnc_pid" 2>/dev/null || true; fi
  stop_sessions reference default_null default_usb2 deferred_usb2 tigervnc x11vnc
}
trap stop_all EXIT

note() { echo "mirror: $*"; }

# A TCP port on localhost that nothing listens on.
free_port() {
  local p
  for p in $(shuf -i 20000-29999 -n 50); do
    ss -Hltn "sport = :$p" | grep -q . || { echo "$p"; return 0; }
  done
  return 1
}

await_port() {
  local _
  for _ in $(seq 100); do
    ss -Hltn "sport = :$1" | grep -q . && return 0
    sleep 0.1
  done
  return 1
}

# start NAME [VAR=VALUE...] -- [xorg-session.sh start options]
start() {
  local name="$1" envs=()
  shift
  while [ "$1" != "--" ]; do envs+=("$1"); shift; done
  shift
  if env ${envs[@]+"${envs[@]}"} RAVIX_EMU_LOG=0 bash "$session" start --run "$runs/$name" --build "$xorg_build" "$@" \
      >/dev/null 2>&1; then
    favour_server "$name"
    servers="$servers $name"
    return 0
  fi
  note "the $name server did not start (log: $runs/$name/Xorg.log); its rows are left out"
  return 1
}

echo "mirror: load before: $(uptime)"
note "CPUs: servers $server_cpu, X clients $client_cpu, RFB clients and x11vnc $sink_cpu; $rounds rounds"
start reference -- --no-module || skip "the reference Xorg did not start"
start default_null RAVIX_EMU_WIRE=null -- || true
start default_usb2 RAVIX_EMU_WIRE=usb2 -- || true
if grep -q -- '--defer)' "$session"; then
  start deferred_usb2 RAVIX_EMU_WIRE=usb2 -- --defer "$defer_ms" || true
else
  note "xorg-session.sh has no --defer yet: the deferred_usb2 rows are skipped"
fi
for name in default_null default_usb2 deferred_usb2; do
  case " $servers " in *" $name "*) ;; *) continue ;; esac
  grep -q "ravix dongle set mode done" "$runs/$name/Xorg.log" ||
    skip "the mirror of $name did not log its start-up lines (log: $runs/$name/Xorg.log)"
done
if [ -e "$(pkg-config --variable=moduledir xorg-server)/extensions/libvnc.so" ] && port[tigervnc]="$(free_port)" &&
    start tigervnc -- --no-module --no-emulator --vnc "${port[tigervnc]}"; then
  await_port "${port[tigervnc]}" || skip "the TigerVNC module does not listen on ${port[tigervnc]} (log: $runs/tigervnc/Xorg.log)"
else
  note "the TigerVNC Xorg module is not installed or did not start (package tigervnc-xorg-extension): its rows are skipped"
fi
if command -v x11vnc >/dev/null && port[x11vnc]="$(free_port)" && start x11vnc -- --no-module --no-emulator; then
  nice -n -10 taskset -c "$sink_cpu" x11vnc -display "$(display_of x11vnc)" -rfbport "${port[x11vnc]}" -localhost \
    -nopw -forever -shared -quiet >"$runs/x11vnc/x11vnc.log" 2>&1 &
  x11vnc_pid=$!
  await_port "${port[x11vnc]}" || skip "x11vnc does not listen on ${port[x11vnc]} (log: $runs/x11vnc/x11vnc.log)"
else
  note "x11vnc is not installed or its server did not start: its rows are skipped"
fi
servers="${servers# }"
mirrors="${servers#reference }"
note "servers: $servers"

is_vnc() { [ "$1" = tigervnc ] || [ "$1" = x11vnc ]; }
start_pullers() {
  local s
  for s in $servers; do
    if is_vnc "$s"; then
      nice -n -10 taskset -c "$sink_cpu" "$probe" pull "${port[$s]}" >/dev/null 2>"$runs/$s/pull.err" &
      puller[$s]=$!
    fi
  done
}
# The emulated dongle's counter NAME (status field).
emu_counter() { bash "$session" ctl --run "$runs/$1" status | sed -n "s/.* $2=\([0-9]*\).*/\1/p"; }
geomean() { printf '%s\n' "$@" | awk '$1 > 0 { s += log($1); n++ } END { if (n) printf "%.3f", exp(s / n) }'; }
lines=()

# ---- 1. x11perf ---------------------------------------------------------------
start_pullers
declare -A reps=() ratios=() rates=()
note "x11perf: choosing the reps of each test and server"
for t in $tests; do
  for s in $servers; do reps[$s.$t]="$(reps_for "$s" "$t")"; done
done
for ((round = 0; round < rounds; round++)); do
  order="$servers"
  [ $((round % 2)) -eq 1 ] && order="$(echo "$servers" | tr ' ' '\n' | tac | tr '\n' ' ')"
  for t in $tests; do
    declare -A this=()
    for s in $order; do
      this[$s]=""
      [ -n "${reps[$s.$t]}" ] || continue
      out="$(fixed_run "$s" "$t" "${reps[$s.$t]}")"
      this[$s]="${out#* }"
      [ -n "${this[$s]}" ] && rates[$s.$t]="${rates[$s.$t]:-} ${this[$s]}"
    done
    for s in $mirrors; do
      [ -n "${this[$s]}" ] && [ -n "${this[reference]}" ] &&
        ratios[$s.$t]="${ratios[$s.$t]:-} $(awk -v a="${this[$s]}" -v b="${this[reference]}" 'BEGIN { printf "%.4f", a / b }')"
    done
    unset this
  done
done
stop_pullers

printf '%-14s %12s' test reference/s
for s in $mirrors; do printf ' %13s' "$s"; done
echo
declare -A median_ratios=()
for t in $tests; do
  # shellcheck disable=SC2086
  printf '%-14s %12s' "$t" "$(median ${rates[reference.$t]:-})"
  for s in $mirrors; do
    # shellcheck disable=SC2086
    r="$(median ${ratios[$s.$t]:-})"
    [ -n "$r" ] && median_ratios[$s]="${median_ratios[$s]:-} $r"
    printf ' %13s' "${r:+$(printf '%.3f' "$r")}"
  done
  echo
done
printf '%-14s %12s' geomean ""
for s in $mirrors; do
  # shellcheck disable=SC2086
  g="$(geomean ${median_ratios[$s]:-})"
  printf ' %13s' "$g"
  [ -n "$g" ] && lines+=("x11perf_geomean_$s: $g")
done
echo
if case " $servers " in *" deferred_usb2 "*) true ;; *) false ;; esac &&
    ! grep -q deferredUpdateTimerCallback "$runs/deferred_usb2/Xorg.log"; then
  note "the deferred_usb2 server never ran a deferred update (no deferredUpdateTimerCallback in its log):"
  note "this module does not take DeferUpdateTime yet, its figures are the default mode's"
fi

# ---- 2. Full-screen delivery --------------------------------------------------
# In DELIVERY_ROUNDS rounds of turning order; the sink is measured over the
# application's run less its first and last half second. A row gives the
# medians over the rounds, the application's ratio the median of its rate
# over the reference's in the same round.
window="$(awk -v s="$delivery_seconds" 'BEGIN { print s - 1 }')"
declare -A app=() app_ratios=() sink=() updates=() busy=()
# deliver SERVER: one run; sets app[SERVER] and appends to sink, updates, busy.
deliver() {
  local s="$1" app_pid out u b sec bytes0 wire0 headers0 bytes1 wire1 headers1 t0 t1
  as_client "$s" "$probe" redraw "$delivery_seconds" >"$runs/$s/redraw.out" &
  app_pid=$!
  sleep 0.5
  if is_vnc "$s"; then
    out="$(nice -n -10 taskset -c "$sink_cpu" "$probe" pull "${port[$s]}" "$window" 2>"$runs/$s/pull.err")" || true
    read -r u b sec < <(echo "$out" | sed -n 's/updates=\([0-9]*\) pixel_bytes=\([0-9]*\) seconds=\([0-9.]*\)/\1 \2 \3/p')
    if [ -n "${sec:-}" ]; then
      sink[$s]="${sink[$s]:-} $(awk -v b="$b" -v f="$frame_bytes" -v s="$sec" 'BEGIN { printf "%.2f", b / f / s }')"
      updates[$s]="${updates[$s]:-} $(awk -v u="$u" -v s="$sec" 'BEGIN { printf "%.1f", u / s }')"
    fi
  elif [ "$s" != reference ]; then
    bytes0="$(emu_counter "$s" data_bytes)" wire0="$(emu_counter "$s" wire_us)" headers0="$(emu_counter "$s" headers)"
    t0="$(date +%s%N)"
    sleep "$window"
    bytes1="$(emu_counter "$s" data_bytes)" wire1="$(emu_counter "$s" wire_us)" headers1="$(emu_counter "$s" headers)"
    t1="$(date +%s%N)"
    sec="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print (b - a) / 1e9 }')"
    sink[$s]="${sink[$s]:-} $(awk -v b=$((bytes1 - bytes0)) -v f="$frame_bytes" -v s="$sec" 'BEGIN { printf "%.2f", b / f / s }')"
    updates[$s]="${updates[$s]:-} $(awk -v h=$((headers1 - headers0)) -v s="$sec" 'BEGIN { printf "%.1f", h / s }')"
    busy[$s]="${busy[$s]:-} $(awk -v w=$((wire1 - wire0)) -v s="$sec" 'BEGIN { printf "%.3f", w / 1e6 / s }')"
  fi
  wait "$app_pid" || true
  app[$s]="$(sed -n 's/.*fps=\([0-9.]*\).*/\1/p' "$runs/$s/redraw.out")"
}
declare -A app_rates=()
for ((round = 0; round < delivery_rounds; round++)); do
  order="$servers"
  [ $((round % 2)) -eq 1 ] && order="$(echo "$servers" | tr ' ' '\n' | tac | tr '\n' ' ')"
  for s in $order; do
    deliver "$s"
    [ -n "${app[$s]}" ] && app_rates[$s]="${app_rates[$s]:-} ${app[$s]}"
  done
  for s in $mirrors; do
    [ -n "${app[$s]}" ] && [ -n "${app[reference]}" ] &&
      app_ratios[$s]="${app_ratios[$s]:-} $(awk -v a="${app[$s]}" -v b="${app[reference]}" 'BEGIN { printf "%.4f", a / b }')"
  done
done
printf '\n%-14s %10s %10s %13s %10s %10s\n' server app_fps app_ratio sink_frames/s updates/s wire_busy
for s in $servers; do
  # shellcheck disable=SC2086
  fps="$(median ${app_rates[$s]:-})" ratio="$(median ${app_ratios[$s]:-})" sink_fps="$(median ${sink[$s]:-})"
  [ -n "$ratio" ] && ratio="$(printf '%.3f' "$ratio")"
  # shellcheck disable=SC2086
  printf '%-14s %10s %10s %13s %10s %10s\n' "$s" "$fps" "${ratio:-}" "$sink_fps" "$(median ${updates[$s]:-})" \
    "$(median ${busy[$s]:-})"
  [ "$s" = reference ] && [ -n "$fps" ] && lines+=("app_fps_reference: $fps")
  [ -n "$ratio" ] && lines+=("app_fps_ratio_$s: $ratio")
  [ -n "$sink_fps" ] && lines+=("delivery_fps_$s: $sink_fps")
  case "$s" in *_usb2)
    [ -n "$sink_fps" ] && lines+=("delivery_fill_$s: $(awk -v f="$sink_fps" -v l="$wire_limit_fps" 'BEGIN { printf "%.3f", f / l }')") ;;
  esac
done
echo "(sink_frames/s: pixel bytes reaching the dongle or RFB client over a 1024 x 768 x 32 frame, per second;"
echo " updates/s: transfer headers or RFB updates; wire_busy: the usb2 wire's time per second; its limit $wire_limit_fps frames/s)"

# ---- 3. Latency ---------------------------------------------------------------
printf '\n%-14s %10s %10s %10s %8s\n' server median_ms p10_ms p90_ms lost
for s in $mirrors; do
  # The null sink takes the pixels without writing them into memory.
  [ "$s" = default_null ] && continue
  if is_vnc "$s"; then
    out="$(as_client "$s" "$probe" latency-rfb "${port[$s]}" "$latency_samples" 2>&1)" || true
  else
    out="$(as_client "$s" "$probe" latency-dongle "$runs/$s/emu" "$latency_samples" 2>&1)" || true
  fi
  field() { echo "$out" | sed -n "s/.* $1=\([0-9.]*\).*/\1/p"; }
  m="$(field median_ms)"
  printf '%-14s %10s %10s %10s %8s\n' "$s" "$m" "$(field p10_ms)" "$(field p90_ms)" "$(field lost)"
  [ -n "$m" ] && lines+=("latency_ms_$s: $m")
  [ -n "$m" ] || note "$s: no latency: $out"
done
echo "mirror: load after: $(uptime)"

if [ -n "$headlines" ]; then
  [ ${#lines[@]} -eq 0 ] || printf '%s\n' "${lines[@]}" >>"$headlines"
else
  echo
  printf '%s\n' "${lines[@]}"
fi
# The servers' logs are kept only when something went wrong.
stop_all
trap - EXIT
rm -rf "$runs"
