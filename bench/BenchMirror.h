// SPDX-License-Identifier: MIT
// The mirror the benchmarks drive: the module's desktop and dongle objects
// over a host X screen of 1024 x 768 at 32 bits per pixel and one emulated
// dongle, built once per process as the start-up sequence builds it, with a
// 16 x 16 cursor on the screen at (500, 300).
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "desktop/XserverDesktop.h"
#include "dongle/RavixDongle.h"
#include "emu/Emulator.h"

namespace bench {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kBytesPerPixel = 4;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * kBytesPerPixel;
// Mode index of 1024 x 768 at 32 bits per pixel.
constexpr unsigned kModeIndex = 22;
// Where the cursor rests; no benchmark's small update comes near it.
constexpr int kCursorX = 500;
constexpr int kCursorY = 300;

// A wire that takes no time and a dongle that accepts pixel data without
// decoding it: what is left is the host's own cost.
emu::Wire nullSink();
// The wire time of every transfer is accounted at bytesPerSecond (whole
// 512-byte packets), without sleeping; pixel data are not decoded.
emu::Wire modelledWire(double bytesPerSecond = emu::kBulkBytesPerSecond);
// As modelledWire, but each libusb call also sleeps its wire time.
emu::Wire sleepingWire();

class Mirror {
public:
    // The mirror, built on first use: host screen painted, dongle plugged
    // and in its mode, the cursor shown, the whole screen sent once. The
    // emulator keeps no transfer log.
    static Mirror& get();

    XserverDesktop* desktop() const { return &ravixCloneDesktop; }
    RavixDongle* dongle() const { return &ravixCloneDongle; }
    emu::Device device() const { return device_; }

    // Sets the wire; forgets the wire time and the module's log so far.
    void useWire(const emu::Wire& wire);
    // Moves the sprite and lets the desktop see it, as the block handler
    // does.
    void moveSprite(int x, int y);
    // Reports [x1, x2) x [y1, y2) as changed, as a drawing hook does; with
    // no deferral the update goes out before this returns.
    void reportChanged(int x1, int y1, int x2, int y2);
    // Draws a different picture into the host screen, so that updates do
    // not copy the same bytes over and over.
    void repaint(uint32_t seed);
    // The host screen's pixels, the desktop's frame copy, the staging area.
    uint8_t* screenPixels() const;
    uint8_t* frameCopy() const;
    uint8_t* staging() const;

private:
    Mirror();
    emu::Device device_;
    CursorPtr cursor_ = nullptr;
};

// Bytes that went out on the data endpoint, headers included.
uint64_t dataEndpointBytes(const emu::Device& device);

// Time on the host clock plus the modelled wire time of the same span.
class ModelledClock {
public:
    void start();
    // Seconds since start: host time plus the wire time accounted since.
    double stop();
    double hostSeconds() const { return host_; }
    double wireSeconds() const { return wire_; }

private:
    std::chrono::steady_clock::time_point t0_;
    uint64_t wire0_ = 0;
    double host_ = 0, wire_ = 0;
};

}  // namespace bench
