// A pointer move as the block handler sees it: the cursor's old place is
// restored from the frame copy and the cursor drawn at its new place.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchMirror.h"
#include "x15host/host.h"

namespace {

// A 16 x 16 cursor: an outlined square, as small pointer shapes are.
CursorPtr squareCursor() {
    constexpr int kSize = 16;
    constexpr size_t kStride = 4;  // bitmap rows are padded to 32 bits
    std::vector<uint8_t> source(kStride * kSize, 0), mask(kStride * kSize, 0);
    for (int y = 0; y < kSize; ++y) {
        const bool edge = y == 0 || y == kSize - 1;
        source[y * kStride] = edge ? 0xFF : 0x01;
        source[y * kStride + 1] = edge ? 0xFF : 0x80;
        mask[y * kStride] = 0xFF;
        mask[y * kStride + 1] = 0xFF;
    }
    const uint16_t black[3] = {0, 0, 0};
    const uint16_t white[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    return x15host::createCursor(kSize, kSize, 0, 0, source, mask, black, white);
}

void CursorMove(benchmark::State& state) {
    bench::Mirror& m = bench::Mirror::get();
    m.useWire(bench::nullSink());
    XserverDesktop* desktop = m.desktop();
    CursorPtr cursor = squareCursor();
    desktop->setCursorImage(desktop, cursor);
    // Back and forth by a few pixels, as a hand on the mouse does.
    int step = 0;
    auto move = [&] {
        const int d = (step++ & 1) ? 8 : 0;
        x15host::moveSprite(500 + d, 300 + d / 2);
        desktop->trackCursor(desktop);
    };
    // The first move after a new shape may have no drawn cursor to restore.
    move();
    move();
    const uint64_t headersBefore = m.device().stats().transferHeaders;
    for (auto _ : state) move();
    // Each move restores the old place and draws the cursor: two blocks.
    const uint64_t blocks = m.device().stats().transferHeaders - headersBefore;
    if (blocks != 2 * uint64_t(state.iterations())) state.SkipWithError("a move did not send two blocks");
    m.clearLog();
    x15host::freeCursor(cursor);
}
BENCHMARK(CursorMove)->Unit(benchmark::kMicrosecond);

}  // namespace
