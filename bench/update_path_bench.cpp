// SPDX-License-Identifier: MIT
// The host's cost of an update, into a dongle that takes no wire time: a
// whole frame next to the copies it cannot avoid, and the smallest update.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "BenchMirror.h"
#include "xsrv.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The copies a full-frame update cannot do without: the screen into the
// frame copy, and the frame copy into the staging area that is sent. The
// transport hands the staged bytes to libusb as they are.
void leastCopies(const bench::Mirror& m) {
    std::memcpy(m.frameCopy(), m.screenPixels(), bench::kFrameBytes);
    std::memcpy(m.staging(), m.frameCopy(), bench::kFrameBytes);
    benchmark::ClobberMemory();
}

// A whole 1024 x 768 x 32 frame from the drawing report to the last libusb
// call, and in the same iteration the least copies of the same bytes over
// the same buffers; the time shown is the update's.
void FullFrameUpdate(benchmark::State& state) {
    bench::Mirror& m = bench::Mirror::get();
    m.useWire(bench::nullSink());
    double update = 0, copies = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        m.reportChanged(0, 0, bench::kWidth, bench::kHeight);
        const auto t1 = Clock::now();
        leastCopies(m);
        const auto t2 = Clock::now();
        update += secondsBetween(t0, t1);
        copies += secondsBetween(t1, t2);
        state.SetIterationTime(secondsBetween(t0, t1));
    }
    const double n = double(state.iterations());
    state.counters["update_us"] = update / n * 1e6;
    state.counters["memcpy_us"] = copies / n * 1e6;
    state.counters["vs_memcpy"] = update / copies;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench::kFrameBytes));
}
BENCHMARK(FullFrameUpdate)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The two halves of a full-frame update, each next to the one copy it
// stands for: reading the screen with one GetImage call per row, as the
// desktop's grab does, against one copy of the screen into the frame copy;
// and the dongle's region update (staging and transfer) against one copy
// of the frame copy into the staging area.
enum class Half { Grab, Send };

void FullFrameHalf(benchmark::State& state) {
    bench::Mirror& m = bench::Mirror::get();
    m.useWire(bench::nullSink());
    const Half half = Half(state.range(0));
    XserverDesktop* desktop = m.desktop();
    ScreenPtr screen = desktop->screen;
    DrawablePtr root = &WindowTable[screen->myNum]->drawable;
    RavixDongle* dongle = m.dongle();
    constexpr size_t kStride = size_t(bench::kWidth) * bench::kBytesPerPixel;
    double work = 0, copy = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (half == Half::Grab) {
            for (int y = 0; y < bench::kHeight; ++y)
                screen->GetImage(root, 0, y, bench::kWidth, 1, ZPixmap, ~0UL,
                                 reinterpret_cast<char*>(m.frameCopy() + size_t(y) * kStride));
        } else {
            dongle->Zorvek_Update_Region(dongle, 0, m.frameCopy(), 0, bench::kWidth, 0, bench::kHeight);
        }
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        if (half == Half::Grab)
            std::memcpy(m.frameCopy(), m.screenPixels(), bench::kFrameBytes);
        else
            std::memcpy(m.staging(), m.frameCopy(), bench::kFrameBytes);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        work += secondsBetween(t0, t1);
        copy += secondsBetween(t1, t2);
        state.SetIterationTime(secondsBetween(t0, t1));
    }
    state.counters["memcpy_us"] = copy / double(state.iterations()) * 1e6;
    state.counters["vs_memcpy"] = work / copy;
    state.SetLabel(half == Half::Grab ? "grab: GetImage per row" : "send: stage and transfer");
}
BENCHMARK(FullFrameHalf)->Arg(int(Half::Grab))->Arg(int(Half::Send))->UseManualTime()->Unit(benchmark::kMicrosecond);

// The least copies alone, for their rate on this machine.
void FrameCopies(benchmark::State& state) {
    bench::Mirror& m = bench::Mirror::get();
    for (auto _ : state) leastCopies(m);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench::kFrameBytes) * 2);
}
BENCHMARK(FrameCopies)->Unit(benchmark::kMicrosecond);

// One changed pixel: the dongle is sent a 28 x 2 block, the smallest it is
// ever sent.
void SmallUpdate(benchmark::State& state) {
    bench::Mirror& m = bench::Mirror::get();
    m.useWire(bench::nullSink());
    const uint64_t before = m.device().stats().dataBytes;
    for (auto _ : state) m.reportChanged(100, 100, 101, 101);
    const uint64_t perUpdate = (m.device().stats().dataBytes - before) / uint64_t(state.iterations());
    if (perUpdate != 28u * 2u * bench::kBytesPerPixel) state.SkipWithError("the update did not send one 28 x 2 block");
}
BENCHMARK(SmallUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
