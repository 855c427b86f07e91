// SPDX-License-Identifier: MIT
// The register lists of a mode set, built into a caller's buffer. Each
// builder returns the length of the message it wrote.
#pragma once

#include <cstdint>

#include "dongle/registers.h"
#include "dongle/wire.h"
#include "modes/zv_timing_table.h"

namespace modes {

constexpr int kClockListSize = 29;
constexpr int kTimingListSize = 45;
constexpr int kTimingListWithPulseSize = 47;
constexpr int kFormatListSize = 21;
constexpr int kOverlayBufferListSize = 26;

// Pixel clock: crystal dividers and the two ratios, then the fixed pairs.
constexpr int putClockList(uint8_t* list, const TimingGroup& g) {
    uint8_t* p = wire::beginIndexedList(list);
    p = wire::putIndexedPair(p, reg::index(reg::kClockF0), g.f0);
    p = wire::putIndexedPair(p, reg::index(reg::kClockF1), reg::kClockF1Value);
    p = wire::putIndexedPair(p, reg::index(reg::kClockF2), g.f2);
    p = wire::putIndexedPair(p, reg::index(reg::kClockRatio1Low), g.f3);
    p = wire::putIndexedPair(p, reg::index(reg::kClockRatio1High), g.f4);
    p = wire::putIndexedPair(p, reg::index(reg::kClockRatio2Low), g.f6);
    p = wire::putIndexedPair(p, reg::index(reg::kClockRatio2High), g.f7);
    p = wire::putIndexedPair(p, reg::index(reg::kClockF5), g.f5);
    p = wire::putIndexedPair(p, reg::index(reg::kClock4C), reg::kClock4CEValue);
    p = wire::putIndexedPair(p, reg::index(reg::kClock4D), reg::kClock4DFValue);
    p = wire::putIndexedPair(p, reg::index(reg::kClock4E), reg::kClock4CEValue);
    p = wire::putIndexedPair(p, reg::index(reg::kClock4F), reg::kClock4DFValue);
    p = wire::putIndexedPair(p, reg::index(reg::kClockControl), reg::kClockControlOn);
    return wire::endIndexedList(list, p);
}

// Display timing. With the reset pulse, A3 is first written with bit 0 set.
constexpr int putTimingList(uint8_t* list, const TimingGroup& g, bool resetPulse) {
    uint8_t* p = wire::beginIndexedList(list);
    p = wire::putIndexedPair(p, reg::index(reg::kTimingA4), reg::kTimingA4Value);
    if (resetPulse) p = wire::putIndexedPair(p, reg::index(reg::kPll), uint8_t(g.a3 + reg::kPllResetPulse));
    p = wire::putIndexedPair(p, reg::index(reg::kPll), g.a3);
    p = wire::putIndexedPair(p, reg::index(reg::kHold28), reg::kHoldOn);
    p = wire::putIndexedPair(p, reg::index(reg::kHold28), reg::kHoldOff);
    p = wire::putIndexedPair(p, reg::index(reg::kPalette), reg::kPaletteOff);
    p = wire::putIndexedPair(p, reg::index(reg::kHold59), reg::kHoldOn);
    p = wire::putIndexedPair(p, reg::index(reg::kHold59), reg::kHoldOff);
    p = wire::putIndexedPair(p, reg::index(reg::kFormat), 0x00);
    p = wire::putIndexedPair(p, reg::index(reg::kHActive), g.c4);
    p = wire::putIndexedPair(p, reg::index(reg::kHActive + 1), g.c5);
    p = wire::putIndexedPair(p, reg::index(reg::kHBackPorch), g.c6);
    p = wire::putIndexedPair(p, reg::index(reg::kHSyncWidth), g.c7);
    p = wire::putIndexedPair(p, reg::index(reg::kHTotal), g.ce);
    p = wire::putIndexedPair(p, reg::index(reg::kHTotal + 1), g.cf);
    p = wire::putIndexedPair(p, reg::index(reg::kVActive), g.c8);
    p = wire::putIndexedPair(p, reg::index(reg::kVActive + 1), g.c9);
    p = wire::putIndexedPair(p, reg::index(reg::kVBackPorch), g.ca);
    p = wire::putIndexedPair(p, reg::index(reg::kVSyncWidth), g.cb);
    p = wire::putIndexedPair(p, reg::index(reg::kVTotal), g.cc);
    p = wire::putIndexedPair(p, reg::index(reg::kVTotal + 1), g.cd);
    p = wire::putIndexedPair(p, reg::index(reg::kStart6F), g.r6f);
    return wire::endIndexedList(list, p);
}

// Value of the format register (reg::kFormat) for a pixel format code.
constexpr uint8_t formatRegisterValue(int pixelFormat) {
    switch (pixelFormat) {
        case 1: return 0x08;
        case 2: return 0x0E;
        case 3: return 0x04;
        case 4: return 0x8A;
        case 5: return 0x04;
        case 6: return 0x00;
        case 7: return 0x96;
        default: return 0x04;
    }
}

// Display size and frame memory format.
constexpr int putFormatList(uint8_t* list, int modeWidth, int modeHeight, int pixelFormat) {
    uint8_t* p = wire::beginIndexedList(list);
    p = wire::putIndexedPair(p, reg::index(reg::kFormat40), reg::kFormat40Value);
    p = wire::putIndexedPair(p, reg::index(reg::kFormat41), reg::kFormat41Value);
    p = wire::putIndexedPair(p, reg::index(reg::kFormat42), reg::kFormat42Value);
    p = wire::putIndexedPair(p, reg::index(reg::kFormat43), reg::kFormat43Value);
    p = wire::putIndexedPair(p, reg::index(reg::kModeWidth), uint8_t(modeWidth));
    p = wire::putIndexedPair(p, reg::index(reg::kModeWidth + 1), uint8_t(modeWidth >> 8));
    p = wire::putIndexedPair(p, reg::index(reg::kModeHeight), uint8_t(modeHeight));
    p = wire::putIndexedPair(p, reg::index(reg::kModeHeight + 1), uint8_t(modeHeight >> 8));
    p = wire::putIndexedPair(p, reg::index(reg::kFormat), formatRegisterValue(pixelFormat));
    return wire::endIndexedList(list, p);
}

// Start of an overlay buffer for the overlay registers: 4-byte units, low
// byte first.
constexpr uint8_t* putBufferStart(uint8_t* p, uint32_t startUnits) {
    return wire::putAddressedValue(p, reg::kOverlayStart, startUnits, 3);
}

// The two overlay buffers behind a frame of modeWidth x modeHeight at 3 bytes
// per pixel: buffer 1 at S, buffer 2 at 2 x S, each selected for editing
// without changing the buffer shown.
constexpr int putOverlayBufferList(uint8_t* list, int modeWidth, int modeHeight) {
    const uint32_t s = uint32_t(modeWidth) * uint32_t(modeHeight) * 3u;
    const uint32_t t = 2u * s;
    uint8_t* p = wire::beginAddressedList(list);
    p = wire::putAddressedEntry(p, reg::kOverlaySelect, reg::overlaySelect(1, 0));
    p = putBufferStart(p, s >> 2);
    p = wire::putAddressedEntry(p, reg::kOverlaySelect, reg::overlaySelect(2, 0));
    p = putBufferStart(p, t >> 2);
    return wire::endAddressedList(list, p);
}

namespace detail {
constexpr bool listSizes() {
    uint8_t b[64] = {};
    const TimingGroup& g = kTimingGroups[0];
    return putClockList(b, g) == kClockListSize && b[1] == 0x1A && putTimingList(b, g, false) == kTimingListSize &&
           b[1] == 0x2A && putTimingList(b, g, true) == kTimingListWithPulseSize && b[1] == 0x2C &&
           putFormatList(b, 640, 480, 5) == kFormatListSize && b[1] == 0x12 &&
           putOverlayBufferList(b, 640, 480) == kOverlayBufferListSize && b[1] == 8;
}
}  // namespace detail
static_assert(detail::listSizes(), "list lengths and header byte 1 = twice the pairs");

}  // namespace modes
