// SPDX-License-Identifier: MIT
// Updates and a mode set against the wire: the emulator accounts every
// libusb call's packets at the bulk pipe's rate. libusb 0.1 calls block
// until their bytes are on the wire, so an update takes the host's time
// plus its wire time, and the wire idles while the host grabs and stages.
#include <benchmark/benchmark.h>

#include <chrono>

#include "BenchMirror.h"
#include "dongle/zv_ioctl.h"
#include "dongle/zv_sleep.h"

namespace {

// Bulk payload rate at `packets` 512-byte packets per 125 us microframe:
// 13 is what a high-speed bulk pipe can carry, about 8 what host
// controllers manage.
double bytesPerSecond(int64_t packets) { return double(packets) * 512.0 * 8000.0; }

// A stream of full-screen updates; the time shown is host plus wire time.
void FullFrameStream(benchmark::State& state) {
    bench::Mirror& m = bench::Mirror::get();
    const double rate = bytesPerSecond(state.range(0));
    m.useWire(bench::modelledWire(rate));
    bench::ModelledClock clock;
    double host = 0, wire = 0;
    const uint64_t before = bench::dataEndpointBytes(m.device());
    for (auto _ : state) {
        clock.start();
        m.reportChanged(0, 0, bench::kWidth, bench::kHeight);
        state.SetIterationTime(clock.stop());
        host += clock.hostSeconds();
        wire += clock.wireSeconds();
    }
    const double payload = double(bench::dataEndpointBytes(m.device()) - before);
    const double n = double(state.iterations());
    state.counters["host_ms"] = host / n * 1e3;
    state.counters["wire_ms"] = wire / n * 1e3;
    state.counters["fill"] = payload / ((host + wire) * rate);
    state.SetBytesProcessed(int64_t(payload));
}
BENCHMARK(FullFrameStream)->Arg(13)->Arg(8)->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);

// The same stream with the emulator sleeping each call's wire time. Each
// sleep overshoots by the system's timer latency, so this shows the
// machine's sleeps as much as the module; the "excess" counter is the time
// beyond the accounted wire time, host work included.
void FullFrameStreamSleeping(benchmark::State& state) {
    bench::Mirror& m = bench::Mirror::get();
    m.useWire(bench::sleepingWire());
    const uint64_t before = bench::dataEndpointBytes(m.device());
    const uint64_t wire0 = emu::wireTimeNs();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) m.reportChanged(0, 0, bench::kWidth, bench::kHeight);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double wire = double(emu::wireTimeNs() - wire0) * 1e-9;
    const double payload = double(bench::dataEndpointBytes(m.device()) - before);
    const double n = double(state.iterations());
    state.counters["excess_ms"] = (elapsed - wire) / n * 1e3;
    state.counters["fill"] = payload / (elapsed * emu::kBulkBytesPerSecond);
    state.SetBytesProcessed(int64_t(payload));
}
BENCHMARK(FullFrameStreamSleeping)->UseRealTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);

// The mode set of 1024 x 768 x 32 (index 22) as the re-attach and the start
// send it: register traffic, the pauses (really slept) and the clear of the
// whole frame at the modelled wire rate.
// The pauses the mode set asks for, summed, and then slept by the
// module's own sleep.
double requestedPauseSeconds = 0;
zv::SleepFunction moduleSleep = nullptr;
void countedSleep(unsigned microseconds) {
    requestedPauseSeconds += microseconds * 1e-6;
    moduleSleep(microseconds);
}

void ModeSet(benchmark::State& state) {
    bench::Mirror& m = bench::Mirror::get();
    m.useWire(bench::modelledWire());
    requestedPauseSeconds = 0;
    moduleSleep = zv::setSleepFunction(countedSleep);
    bench::ModelledClock clock;
    double wire = 0;
    for (auto _ : state) {
        zv_command command = zvSetModeCommand(bench::kModeIndex);
        clock.start();
        const int rc = zv_ioctl(m.dongle()->handle, 0, &command);
        state.SetIterationTime(clock.stop());
        wire += clock.wireSeconds();
        if (rc != 0) state.SkipWithError("the mode set failed");
    }
    zv::setSleepFunction(moduleSleep);
    state.counters["wire_ms"] = wire / double(state.iterations()) * 1e3;
    state.counters["pauses_ms"] = requestedPauseSeconds / double(state.iterations()) * 1e3;
}
BENCHMARK(ModeSet)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
