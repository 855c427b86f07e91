// SPDX-License-Identifier: MIT
// The registers the dongle model decodes, and how: the emulator's own table,
// written from the device's behaviour and kept apart from the driver's names
// (dongle/registers.h), so that tests/emulator/registers_test.cpp can hold
// the two against each other.
#pragma once

#include <cstdint>

namespace emu::regs {

constexpr uint16_t kChipId = 0xFC01;   // reads kPowerOnChipId after a power-up
constexpr uint16_t kPalette = 0xFC32;  // kPaletteOn: frame pixels are palette indices
constexpr uint8_t kPaletteOn = 0x02;
constexpr uint16_t kFormat = 0xFC34;      // frame memory format (DongleModel::keyFormat)
constexpr uint16_t kModeWidth = 0xFC36;   // 16 bits, low byte first
constexpr uint16_t kModeHeight = 0xFC38;  // 16 bits, low byte first
constexpr uint16_t kHActive = 0xFCC4;     // 16 bits: pixels - 1
constexpr uint16_t kHBackPorch = 0xFCC6;  // pixels
constexpr uint16_t kHSyncWidth = 0xFCC7;  // pixels - 1
constexpr uint16_t kVActive = 0xFCC8;     // 16 bits: lines - 1
constexpr uint16_t kVBackPorch = 0xFCCA;  // lines - 1
constexpr uint16_t kVSyncWidth = 0xFCCB;  // lines - 1
constexpr uint16_t kVTotal = 0xFCCC;      // 16 bits: lines - 1
constexpr uint16_t kHTotal = 0xFCCE;      // 16 bits: pixels - 1
// Pixel clock = 12 MHz x (F4 / F3) x (F7 / F6).
constexpr uint16_t kClockDivider1 = 0xFCF3;
constexpr uint16_t kClockMultiplier1 = 0xFCF4;
constexpr uint16_t kClockDivider2 = 0xFCF6;
constexpr uint16_t kClockMultiplier2 = 0xFCF7;

constexpr uint16_t kOverlayControl = 0xFB60;  // bits: kOverlayShown, kOverlayKeyed, kOverlaySecondKeyed
constexpr uint8_t kOverlayShown = 1;
constexpr uint8_t kOverlayKeyed = 2;
constexpr uint8_t kOverlaySecondKeyed = 4;
constexpr uint16_t kOverlayStart = 0xFB62;   // 24 bits in 4-byte units, into the edited buffer
constexpr uint16_t kOverlaySelect = 0xFB65;  // low nibble: edited buffer (1, 2); high nibble: shown buffer
constexpr uint16_t kOverlayTop = 0xFB66;     // 16 bits each, inclusive window
constexpr uint16_t kOverlayLeft = 0xFB68;
constexpr uint16_t kOverlayBottom = 0xFB6A;
constexpr uint16_t kOverlayRight = 0xFB6C;
constexpr uint16_t kOverlayKey = 0xFB70;  // 3 bytes, bits 0-7 first
constexpr uint16_t kOverlaySecondKey = 0xFB74;

constexpr int editedBuffer(uint8_t select) { return select & 15; }
constexpr int shownBuffer(uint8_t select) { return select >> 4; }

}  // namespace emu::regs
