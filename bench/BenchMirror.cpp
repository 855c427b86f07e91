// SPDX-License-Identifier: MIT
#include "BenchMirror.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dongle/zv_sleep.h"
#include "x15host/host.h"
#include "x15host/log.h"
#include "xsrv.h"

namespace bench {

// Builds and drives the one screen-to-dongle setup that the benchmarks share. The wire builders
// stack on one another: a null sink, the same with accounted time, then the same with sleeps. The
// Mirror constructor brings up the host screen, the desktop and the dongle in that order and ends
// the process if a checked step fails. After that, useWire picks the wire for a benchmark, and
// moveSprite or reportChanged pushes an update through the global desktop object. ModelledClock
// adds the emulator's wire time to the host's elapsed time.
emu::Wire nullSink() {
    emu::Wire w;
    w.nullSink = true;
    return w;
}

emu::Wire modelledWire(double bytesPerSecond) {
    emu::Wire w = nullSink();
    w.timed = true;
    w.bytesPerSecond = bytesPerSecond;
    return w;
}

emu::Wire sleepingWire() {
    emu::Wire w = modelledWire();
    w.sleep = true;
    return w;
}

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench: %s\n", what);
    std::exit(1);
}

// A 16 x 16 cursor: an outlined square, as small pointer shapes are.
CursorPtr squareCursor() {
    constexpr int kSize = 16;
    constexpr size_t kStride = 4;  // bitmap rows are padded to 32 bits
    std::vector<uint8_t> source(kStride * kSize, 0), mask(kStride * kSize, 0);
    for (int y = 0; y < kSize; ++y) {
        const bool edge = y == 0 || y == kSize - 1;
        // Bits run from the least significant up, so 0x01 here sets pixel 0 and 0x80 in the next
        // byte sets pixel 15, the two sides of the square.
        source[y * kStride] = edge ? 0xFF : 0x01;
        source[y * kStride + 1] = edge ? 0xFF : 0x80;
        mask[y * kStride] = 0xFF;
        mask[y * kStride + 1] = 0xFF;
    }
    const uint16_t black[3] = {0, 0, 0};
    const uint16_t white[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    return x15host::createCursor(kSize, kSize, 0, 0, source, mask, black, white);
}

}  // namespace

Mirror::Mirror() {
    emu::reset();
    emu::setLogBudget(0);
    device_ = emu::plug();
    x15host::Config config;
    config.modeWidth = kWidth;
    config.modeHeight = kHeight;
    config.depth = 24;
    x15host::configure(config);
    if (!x15host::start()) fail("the host screen could not be built");
    // repaint and the whole-frame copies treat the pixels as one unbroken run of kFrameBytes, so
    // row padding or another pixel size would put them out of step.
    if (x15host::bitsPerPixel() != kBytesPerPixel * 8 || x15host::framebufferStride() != kWidth * kBytesPerPixel)
        fail("the host screen is not 1024 x 768 packed 32-bit pixels");
    repaint(0);

    // As the start-up sequence: the desktop, then the dongle and its mode.
    deferUpdateTime = 0;
    ravixCloneDesktop = XserverDesktop{};
    ravixCloneDongle = RavixDongle{};
    ravixCloneDesktop.dongle = &ravixCloneDongle;
    XserverDesktopInit(&ravixCloneDesktop, x15host::screen());
    if (!XserverDesktopReady(&ravixCloneDesktop)) fail("the desktop was not built");
    if (!(RavixDongleInit(&ravixCloneDongle, &ravixCloneDesktop) & 0xFF)) fail("the dongle was not set up");
    if (ravixCloneDongle.modeIndex != kModeIndex) fail("the dongle is not in mode 22");
    useWire(nullSink());
    // With deferUpdateTime at 0 the update is sent within this call, so the check below sees its
    // outcome.
    reportChanged(0, 0, kWidth, kHeight);
    if (ravixCloneDongle.unavailable) fail("the dongle did not take the first picture");
    cursor_ = squareCursor();
    ravixCloneDesktop.setCursorImage(&ravixCloneDesktop, cursor_);
    moveSprite(kCursorX, kCursorY);
    x15host::clearLog();
}

Mirror& Mirror::get() {
    // Constructed once, on the first call; a second Mirror would reset the global desktop and
    // dongle.
    static Mirror mirror;
    return mirror;
}

void Mirror::useWire(const emu::Wire& wire) {
    emu::setWire(wire);
    // Not to be called between a ModelledClock's start and stop: the unsigned difference from the
    // earlier reading would wrap.
    emu::resetWireTime();
    x15host::clearLog();
}

void Mirror::moveSprite(int x, int y) {
    // The sprite moves first because trackCursor reads its position and sends nothing if that is
    // unchanged.
    x15host::moveSprite(x, y);
    ravixCloneDesktop.trackCursor(&ravixCloneDesktop);
}

void Mirror::reportChanged(int x1, int y1, int x2, int y2) {
    // The far edges are exclusive: (100, 100, 101, 101) gives a 1 x 1 rectangle.
    xRectangle rect{int16_t(x1), int16_t(y1), uint16_t(x2 - x1), uint16_t(y2 - y1)};
    RegionPtr region = miRectsToRegion(1, &rect, CT_UNSORTED);
    ravixCloneDesktop.markChanged(&ravixCloneDesktop, region);
    miRegionDestroy(region);
}

void Mirror::repaint(uint32_t seed) {
    uint32_t* p = reinterpret_cast<uint32_t*>(x15host::framebuffer());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) *p++ = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) << 12) ^ seed;
}

uint8_t* Mirror::screenPixels() const { return x15host::framebuffer(); }
uint8_t* Mirror::frameCopy() const { return ravixCloneDesktop.frame.data; }
uint8_t* Mirror::staging() const { return stageBuffer; }

uint64_t dataEndpointBytes(const emu::Device& device) {
    const emu::Stats s = device.stats();
    // One header with a full frame counts 3145728 + 21 = 3145749 bytes.
    return s.dataBytes + s.transferHeaders * 21u;
}

void ModelledClock::start() {
    wire0_ = emu::wireTimeNs();
    t0_ = std::chrono::steady_clock::now();
}

// Meant for wires that don't sleep, since slept wire time is already in the host's share and would
// count twice.
double ModelledClock::stop() {
    const auto t1 = std::chrono::steady_clock::now();
    host_ = std::chrono::duration<double>(t1 - t0_).count();
    wire_ = double(emu::wireTimeNs() - wire0_) * 1e-9;
    return host_ + wire_;
}

}  // namespace bench
