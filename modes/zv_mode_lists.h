// SPDX-License-Identifier: MIT
// The register lists of a mode set, built into a caller's buffer. Each
// builder returns the length of the message it wrote.
#pragma once

#include <cstdint>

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
  p = wire::putIndexedPair(p, 0xF0, g.f0);
  p = wire::putIndexedPair(p, 0xF1, 0x14);
  p = wire::putIndexedPair(p, 0xF2, g.f2);
  p = wire::putIndexedPair(p, 0xF3, g.f3);
  p = wire::putIndexedPair(p, 0xF4, g.f4);
  p = wire::putIndexedPair(p, 0xF6, g.f6);
  p = wire::putIndexedPair(p, 0xF7, g.f7);
  p = wire::putIndexedPair(p, 0xF5, g.f5);
  p = wire::putIndexedPair(p, 0x4C, 0x00);
  p = wire::putIndexedPair(p, 0x4D, 0x80);
  p = wire::putIndexedPair(p, 0x4E, 0x00);
  p = wire::putIndexedPair(p, 0x4F, 0x80);
  p = wire::putIndexedPair(p, 0x4B, 0x07);
  return wire::endIndexedList(list, p);
}

// Display timing. With the reset pulse, A3 is first written with bit 0 set.
constexpr int putTimingList(uint8_t* list, const TimingGroup& g, bool resetPulse) {
  uint8_t* p = wire::beginIndexedList(list);
  p = wire::putIndexedPair(p, 0xA4, 0x39);
  if (resetPulse) p = wire::putIndexedPair(p, 0xA3, uint8_t(g.a3 + 1));
  p = wire::putIndexedPair(p, 0xA3, g.a3);
  p = wire::putIndexedPair(p, 0x28, 0x01);
  p = wire::putIndexedPair(p, 0x28, 0x00);
  p = wire::putIndexedPair(p, 0x32, 0x00);
  p = wire::putIndexedPair(p, 0x59, 0x01);
  p = wire::putIndexedPair(p, 0x59, 0x00);
  p = wire::putIndexedPair(p, 0x34, 0x00);
  p = wire::putIndexedPair(p, 0xC4, g.c4);
  p = wire::putIndexedPair(p, 0xC5, g.c5);
  p = wire::putIndexedPair(p, 0xC6, g.c6);
  p = wire::putIndexedPair(p, 0xC7, g.c7);
  p = wire::putIndexedPair(p, 0xCE, g.ce);
  p = wire::putIndexedPair(p, 0xCF, g.cf);
  p = wire::putIndexedPair(p, 0xC8, g.c8);
  p = wire::putIndexedPair(p, 0xC9, g.c9);
  p = wire::putIndexedPair(p, 0xCA, g.ca);
  p = wire::putIndexedPair(p, 0xCB, g.cb);
  p = wire::putIndexedPair(p, 0xCC, g.cc);
  p = wire::putIndexedPair(p, 0xCD, g.cd);
  p = wire::putIndexedPair(p, 0x6F, g.r6f);
  return wire::endIndexedList(list, p);
}

// Value of format register 0xFC34 for a pixel format code.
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
  p = wire::putIndexedPair(p, 0x40, 0x00);
  p = wire::putIndexedPair(p, 0x41, 0x40);
  p = wire::putIndexedPair(p, 0x42, 0x00);
  p = wire::putIndexedPair(p, 0x43, 0x40);
  p = wire::putIndexedPair(p, 0x36, uint8_t(modeWidth));
  p = wire::putIndexedPair(p, 0x37, uint8_t(modeWidth >> 8));
  p = wire::putIndexedPair(p, 0x38, uint8_t(modeHeight));
  p = wire::putIndexedPair(p, 0x39, uint8_t(modeHeight >> 8));
  p = wire::putIndexedPair(p, 0x34, formatRegisterValue(pixelFormat));
  return wire::endIndexedList(list, p);
}

// Start of an overlay buffer for the overlay registers: 4-byte units, low
// byte first.
constexpr uint8_t* putBufferStart(uint8_t* p, uint32_t startUnits) {
  p = wire::putAddressedEntry(p, 0xFB62, uint8_t(startUnits));
  p = wire::putAddressedEntry(p, 0xFB63, uint8_t(startUnits >> 8));
  return wire::putAddressedEntry(p, 0xFB64, uint8_t(startUnits >> 16));
}

// The two overlay buffers behind a frame of modeWidth x modeHeight at 3 bytes
// per pixel: buffer 1 (selected by 0xFB65 = 1) at S, buffer 2 at 2 x S.
constexpr int putOverlayBufferList(uint8_t* list, int modeWidth, int modeHeight) {
  const uint32_t s = uint32_t(modeWidth) * uint32_t(modeHeight) * 3u;
  const uint32_t t = 2u * s;
  uint8_t* p = wire::beginAddressedList(list);
  p = wire::putAddressedEntry(p, 0xFB65, 0x01);
  p = putBufferStart(p, s >> 2);
  p = wire::putAddressedEntry(p, 0xFB65, 0x02);
  p = putBufferStart(p, t >> 2);
  return wire::endAddressedList(list, p);
}

namespace detail {
constexpr bool listSizes() {
  uint8_t b[64] = {};
  const TimingGroup& g = kTimingGroups[0];
  return putClockList(b, g) == kClockListSize && b[1] == 0x1A &&
         putTimingList(b, g, false) == kTimingListSize && b[1] == 0x2A &&
         putTimingList(b, g, true) == kTimingListWithPulseSize && b[1] == 0x2C &&
         putFormatList(b, 640, 480, 5) == kFormatListSize && b[1] == 0x12 &&
         putOverlayBufferList(b, 640, 480) == kOverlayBufferListSize && b[1] == 8;
}
}  // namespace detail
static_assert(detail::listSizes(), "list lengths and header byte 1 = twice the pairs");

}  // namespace modes
