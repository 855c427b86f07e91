// SPDX-License-Identifier: MIT
// The clock of the modelled USB 2.0 wire (RAVIX_EMU_WIRE=usb2).
//
// A synchronous bulk call on a real USB 2.0 host returns once the host
// controller has scheduled it (a fixed latency per call) and its bytes have
// crossed the wire. The emulator keeps a running clock of when the wire is
// busy until, and a call sleeps to the absolute deadline of that clock
// rather than for its own length: a caller that wakes late (the timer of
// this machine overshoots a sleep by 65 to 110 us) issues its next call
// late, and the clock takes that lateness back, so the overshoots do not add
// up and a stream of calls takes the same time on any machine.
//
// Pure functions of the times (nanoseconds of CLOCK_MONOTONIC), so that the
// arithmetic is tested without waiting.
#pragma once

#include <algorithm>
#include <cstdint>

namespace emu {

// Per-call latency of a synchronous bulk call on a USB 2.0 host controller:
// one microframe.
constexpr double kUsb2CallLatencyUs = 125.0;

// A gap longer than this since the last call returned means the wire was
// idle: the clock restarts from now and the lateness of that return is
// forgotten.
constexpr uint64_t kWireIdleNs = 1000000;

struct WireClock {
    uint64_t busyUntilNs = 0;  // deadline of the last call
    uint64_t wokeNs = 0;       // when the last call really returned
    uint64_t lateNs = 0;       // how far past its deadline that was
};

// Wire time of one call: the latency plus its bytes at the bulk rate, to the
// nearest nanosecond (so 32-bit x86's wider intermediates give the same).
constexpr uint64_t usb2CallNs(double latencyUs, uint64_t bytes, double bytesPerSecond) {
    return uint64_t(latencyUs * 1e3 + double(bytes) / bytesPerSecond * 1e9 + 0.5);
}

// Where a call issued at `now` starts on the wire: after the call before it
// (the wire carries one at a time), and no earlier than the caller would have
// issued it had its last call returned on time.
constexpr uint64_t wireCallStart(const WireClock& c, uint64_t now) {
    const bool idle = now - c.wokeNs > kWireIdleNs || now < c.wokeNs;
    const uint64_t late = idle ? 0 : std::min(c.lateNs, now);
    return std::max(c.busyUntilNs, now - late);
}

// Starts a call of `callNs` issued at `now`; returns its deadline.
constexpr uint64_t startWireCall(WireClock& c, uint64_t now, uint64_t callNs) {
    c.busyUntilNs = wireCallStart(c, now) + callNs;
    return c.busyUntilNs;
}

// The call with deadline `deadline` returned at `woke`.
constexpr void wireCallReturned(WireClock& c, uint64_t deadline, uint64_t woke) {
    c.wokeNs = woke;
    c.lateNs = woke > deadline ? woke - deadline : 0;
}

}  // namespace emu
