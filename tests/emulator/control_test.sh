#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A process runs with the stand-in preloaded and a control directory; from
# outside, a snapshot is taken and the dongle unplugged.
#   control_test.sh PROBE CTL LIBUSBEMU
set -u
probe=$1 ctl=$2 lib=$3
dir=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$dir"' EXIT

RAVIX_EMU_CONTROL=$dir LD_PRELOAD=$lib "$probe" serve >"$dir/out" 2>&1 &
pid=$!
for _ in $(seq 200); do grep -q ready "$dir/out" && break; sleep 0.05; done
grep -q ready "$dir/out" || { echo "probe never got ready:"; cat "$dir/out"; exit 1; }

"$ctl" -d "$dir" -w 5 status | grep -q "mode=64x48" || { echo "status without the mode"; exit 1; }
"$ctl" -d "$dir" snapshot "$dir/shot.png" || { echo "snapshot refused"; exit 1; }
[ -s "$dir/shot.png" ] || { echo "no snapshot written"; exit 1; }
"$ctl" -d "$dir" unplug >/dev/null || { echo "unplug refused"; exit 1; }
wait "$pid"; rc=$?
cat "$dir/out"
[ $rc -eq 0 ] || { echo "probe did not see the unplug"; exit 1; }
grep -q "unplugged: No such device" "$dir/out"
