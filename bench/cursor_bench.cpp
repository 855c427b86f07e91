// SPDX-License-Identifier: MIT
// A pointer move as the block handler sees it: the cursor's old place is
// restored from the frame copy and the cursor drawn at its new place.
#include <benchmark/benchmark.h>

#include "BenchMirror.h"

namespace {

void CursorMove(benchmark::State& state) {
    bench::Mirror& m = bench::Mirror::get();
    m.useWire(bench::nullSink());
    // Back and forth by a few pixels, as a hand on the mouse does, and back
    // to rest at the end.
    int step = 1;
    auto move = [&] {
        const int d = (step++ & 1) ? 8 : 0;
        m.moveSprite(bench::kCursorX + d, bench::kCursorY + d / 2);
    };
    const uint64_t headersBefore = m.device().stats().transferHeaders;
    for (auto _ : state) move();
    // Each move restores the old place and draws the cursor: two blocks.
    const uint64_t blocks = m.device().stats().transferHeaders - headersBefore;
    if (blocks != 2 * uint64_t(state.iterations())) state.SkipWithError("a move did not send two blocks");
    m.moveSprite(bench::kCursorX, bench::kCursorY);
}
BENCHMARK(CursorMove)->Unit(benchmark::kMicrosecond);

}  // namespace
