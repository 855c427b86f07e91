// SPDX-License-Identifier: MIT
// The dongle's registers and bits, every one the driver writes or reads.
// The register file is 64 K bytes: page 0xFB holds the overlay, page 0xFC the
// chip, the display format, the timing and the pixel clock. Indexed register
// lists (dongle/wire.h) name a register of page 0xFC by its low byte
// (reg::index). Registers whose single effect the driver does not rely on
// are named after the step that writes them, with the values it writes.
// The emulator decodes the same addresses from a table of its own
// (emulator/src/Registers.h); tests/emulator/registers_test.cpp holds the two
// against each other.
#pragma once

#include <cstdint>

namespace reg {

// Index of a page-0xFC register in an indexed register list.
constexpr uint8_t index(uint16_t address) { return uint8_t(address & 0xFF); }
constexpr uint16_t kIndexedPage = 0xFC00;

// --- Access and identity -------------------------------------------------

// Written first by the claim's starting registers and by every mode set.
constexpr uint16_t kAccess = 0xFBFF;
constexpr uint8_t kAccessOpen = 0x81;
// Read by the claim; the value (0x4A at power-up) is not used.
constexpr uint16_t kChipId = 0xFC01;
// The claim's starting registers after the access and the chip read, in
// this order. kStart6F is also the last register of each timing list.
constexpr uint16_t kStart6F = 0xFC6F;
constexpr uint8_t kStart6FValue = 0x00;
constexpr uint16_t kStart6C = 0xFC6C;
constexpr uint8_t kStart6CValue = 0xFF;
constexpr uint16_t kStart6D = 0xFC6D;
constexpr uint8_t kStart6DValue = 0x22;

// --- Output ---------------------------------------------------------------

// The picture's output as the driver uses it: kOutputStop when it closes the
// dongle and while a mode set reprograms it (after kOutputReset), kOutputRun
// once the mode set has made the new frame black.
constexpr uint16_t kOutput = 0xFCB0;
constexpr uint8_t kOutputReset = 0x00;
constexpr uint8_t kOutputStop = 0x20;
constexpr uint8_t kOutputRun = 0x09;
// Written after the overlay buffers: kOutputB4 = kOutputB4Prepare, the three
// registers kOutputB1..B3 = 0 and kOutputB5 = kOutputB5Value; before the
// output runs again, kOutputB4 = kOutputB4Run.
constexpr uint16_t kOutputB1 = 0xFCB1;
constexpr uint16_t kOutputB2 = 0xFCB2;
constexpr uint16_t kOutputB3 = 0xFCB3;
constexpr uint16_t kOutputB4 = 0xFCB4;
constexpr uint8_t kOutputB4Prepare = 0x01;
constexpr uint8_t kOutputB4Run = 0x10;
constexpr uint16_t kOutputB5 = 0xFCB5;
constexpr uint8_t kOutputB5Value = 0x03;

// --- Frame memory -----------------------------------------------------------

// Frames wider than kWideFrameFrom pixels need the wide memory layout, set
// in two registers (0 in both for the narrow one).
constexpr int kWideFrameFrom = 1280;
constexpr uint16_t kWideLayout = 0xFC2F;
constexpr uint8_t kWideLayoutOn = 0x03;
constexpr uint16_t kWideMemory = 0xFBF6;
constexpr uint8_t kWideMemoryOn = 0x02;
constexpr uint8_t kWideOff = 0x00;
// The memory set-up after the first settle pause of a mode set.
constexpr uint16_t kMemorySetupF2 = 0xFBF2;
constexpr uint8_t kMemorySetupF2Value = 0x04;
constexpr uint16_t kMemorySetupF4 = 0xFBF4;
constexpr uint8_t kMemorySetupF4Value = 0x03;

// --- Display format ---------------------------------------------------------

// Held at kHoldOn by the mode set's opening writes; the timing list pulses
// each (on, then kHoldOff).
constexpr uint16_t kHold28 = 0xFC28;
constexpr uint16_t kHold59 = 0xFC59;
constexpr uint8_t kHoldOn = 0x01;
constexpr uint8_t kHoldOff = 0x00;
// 8-bit frames are shown through the palette: kPalette = kPaletteOn.
constexpr uint16_t kPalette = 0xFC32;
constexpr uint8_t kPaletteOn = 0x02;
constexpr uint8_t kPaletteOff = 0x00;
// The frame memory's pixel format (its values: modes/zv_mode_lists.h).
constexpr uint16_t kFormat = 0xFC34;
// Displayed size in pixels and lines, low byte first.
constexpr uint16_t kModeWidth = 0xFC36;   // and 0xFC37
constexpr uint16_t kModeHeight = 0xFC38;  // and 0xFC39
// The format list's first four registers, with these values.
constexpr uint16_t kFormat40 = 0xFC40;
constexpr uint8_t kFormat40Value = 0x00;
constexpr uint16_t kFormat41 = 0xFC41;
constexpr uint8_t kFormat41Value = 0x40;
constexpr uint16_t kFormat42 = 0xFC42;
constexpr uint8_t kFormat42Value = 0x00;
constexpr uint16_t kFormat43 = 0xFC43;
constexpr uint8_t kFormat43Value = 0x40;

// --- Timing ---------------------------------------------------------------

// Each a register pair, low byte first; the values of modes/zv_timing_table.h.
constexpr uint16_t kHActive = 0xFCC4;     // and 0xFCC5: pixels - 1
constexpr uint16_t kHBackPorch = 0xFCC6;  // pixels
constexpr uint16_t kHSyncWidth = 0xFCC7;  // pixels - 1
constexpr uint16_t kVActive = 0xFCC8;     // and 0xFCC9: lines - 1
constexpr uint16_t kVBackPorch = 0xFCCA;  // lines - 1
constexpr uint16_t kVSyncWidth = 0xFCCB;  // lines - 1
constexpr uint16_t kVTotal = 0xFCCC;      // and 0xFCCD: lines - 1
constexpr uint16_t kHTotal = 0xFCCE;      // and 0xFCCF: pixels - 1
// Written first by the timing list, with this value.
constexpr uint16_t kTimingA4 = 0xFCA4;
constexpr uint8_t kTimingA4Value = 0x39;

// --- Pixel clock ------------------------------------------------------------

// The PLL: bits 1 and 2 both set while it runs; a write with bit 0 set
// before its value is the reset pulse that restarts a stopped clock.
constexpr uint16_t kPll = 0xFCA3;
constexpr uint8_t kPllRunning = 0x06;
constexpr uint8_t kPllResetPulse = 0x01;
// Crystal dividers and the two ratios (F4/F3 and F7/F6) applied to the
// 12 MHz crystal; the values of modes/zv_timing_table.h, except kClockF1.
constexpr uint16_t kClockF0 = 0xFCF0;
constexpr uint16_t kClockF1 = 0xFCF1;
constexpr uint8_t kClockF1Value = 0x14;
constexpr uint16_t kClockF2 = 0xFCF2;
constexpr uint16_t kClockRatio1Low = 0xFCF3;
constexpr uint16_t kClockRatio1High = 0xFCF4;
constexpr uint16_t kClockF5 = 0xFCF5;
constexpr uint16_t kClockRatio2Low = 0xFCF6;
constexpr uint16_t kClockRatio2High = 0xFCF7;
// After the dividers the clock list writes 0x00, 0x80, 0x00, 0x80 into
// kClock4C..4F, then kClockControl = kClockControlOn; the mode set's opening
// writes set kClockControl = kClockControlOff.
constexpr uint16_t kClock4C = 0xFC4C;
constexpr uint16_t kClock4D = 0xFC4D;
constexpr uint16_t kClock4E = 0xFC4E;
constexpr uint16_t kClock4F = 0xFC4F;
constexpr uint8_t kClock4CEValue = 0x00;
constexpr uint8_t kClock4DFValue = 0x80;
constexpr uint16_t kClockControl = 0xFC4B;
constexpr uint8_t kClockControlOff = 0x00;
constexpr uint8_t kClockControlOn = 0x07;

// --- Overlay ----------------------------------------------------------------

// Overlay control: kOverlayOn, plus kOverlayColorKey when the colour key is
// set, plus kOverlaySecondKey when the second key is; 0 switches it off.
constexpr uint16_t kOverlayControl = 0xFB60;
constexpr uint8_t kOverlayOff = 0x00;
constexpr uint8_t kOverlayOn = 0x01;
constexpr uint8_t kOverlayColorKey = 0x02;
constexpr uint8_t kOverlaySecondKey = 0x04;
// Start of the buffer being edited, in 4-byte units, three bytes low first.
constexpr uint16_t kOverlayStart = 0xFB62;  // 0xFB62-64
// Buffer selection: the low nibble names the buffer (1 or 2) whose start
// kOverlayStart then writes, the high nibble the buffer shown (0: unchanged).
constexpr uint16_t kOverlaySelect = 0xFB65;
constexpr uint8_t overlaySelect(int edited, int shown) { return uint8_t(shown << 4 | edited); }
// The window, inclusive, each a pair low byte first.
constexpr uint16_t kOverlayTop = 0xFB66;
constexpr uint16_t kOverlayLeft = 0xFB68;
constexpr uint16_t kOverlayBottom = 0xFB6A;
constexpr uint16_t kOverlayRight = 0xFB6C;
// Written after the window and the start address.
constexpr uint16_t kOverlayCommit = 0xFB6E;
constexpr uint8_t kOverlayCommitValue = 0x01;
// The colour key and the second key: bits 0-7, 8-15 and 16-23.
constexpr uint16_t kOverlayColorKeyValue = 0xFB70;   // 0xFB70-72
constexpr uint16_t kOverlaySecondKeyValue = 0xFB74;  // 0xFB74-76

}  // namespace reg
