#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Benchmarks of the update path (make bench):
#
#   scripts/bench.sh [BUILD_DIR] [ravix_bench flags...]
#
# 1. BUILD_DIR/bench/ravix_bench: the update path over the host X screen and
#    the emulated dongle; prints its table.
# 2. bench/x11perf_compare.sh: x11perf in a real Xorg with and without the
#    mirror (needs root, Xorg, the dummy driver and x11perf; it says why
#    when it cannot run).
# 3. bench/trouble_compare.sh: drawing in a real Xorg with a dongle that
#    cannot be claimed and one whose transfers all time out, against no
#    dongle and no module (the same needs).
# 4. bench/mirror_compare.sh: the mirror in its default and deferred modes
#    on the modelled USB 2.0 wire against the TigerVNC Xorg module and
#    x11vnc, side by side (x11perf, full-screen delivery, latency; the same
#    needs, and those two peers).
# 5. Last, one "name: value" line per headline figure.
#
# BUILD_DIR defaults to build; it must hold a configured and built tree
# (make bench builds it first). Flags after it go to ravix_bench, e.g.
# --benchmark_filter=FullFrame or --benchmark_repetitions=9.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"
build="${1:-build}"
[ $# -gt 0 ] && shift

bench_bin="$build/bench/ravix_bench"
if [ ! -x "$bench_bin" ]; then
  echo "bench: $bench_bin not found (configure and build $build first, or run make bench)" >&2
  exit 1
fi

headlines="$(mktemp /tmp/ravix-bench-headlines.XXXXXX)"
trap 'rm -f "$headlines"' EXIT

echo "== Update path (host X screen, emulated dongle) =="
"$bench_bin" --headlines-out="$headlines" "$@"

echo
echo "== x11perf in Xorg with and without the mirror =="
bash "$repo/bench/x11perf_compare.sh" --build "$build" --headlines "$headlines" || true

echo
echo "== Drawing with a dongle in trouble (Xorg) =="
bash "$repo/bench/trouble_compare.sh" --build "$build" --headlines "$headlines" || true

echo
echo "== The mirror against its peers (Xorg, the USB 2.0 wire, VNC) =="
bash "$repo/bench/mirror_compare.sh" --build "$build" --headlines "$headlines" || true

echo
echo "== Headline figures =="
cat "$headlines"
