// SPDX-License-Identifier: MIT
// The driver's register names (dongle/registers.h) against the emulator's own
// table (emulator/src/Registers.h): the same addresses, and bits and values
// that mean the same to both.
#include <gtest/gtest.h>

#include <cstdint>

#include "Registers.h"
#include "dongle/registers.h"

namespace {

struct Named {
    const char* what;
    uint16_t driver;
    uint16_t emulator;
};

TEST(Registers, DriverAndEmulatorNameTheSameAddresses) {
    const Named registers[] = {
        {"chip id", reg::kChipId, emu::regs::kChipId},
        {"palette", reg::kPalette, emu::regs::kPalette},
        {"frame format", reg::kFormat, emu::regs::kFormat},
        {"mode width", reg::kModeWidth, emu::regs::kModeWidth},
        {"mode height", reg::kModeHeight, emu::regs::kModeHeight},
        {"horizontal active", reg::kHActive, emu::regs::kHActive},
        {"horizontal back porch", reg::kHBackPorch, emu::regs::kHBackPorch},
        {"horizontal sync width", reg::kHSyncWidth, emu::regs::kHSyncWidth},
        {"horizontal total", reg::kHTotal, emu::regs::kHTotal},
        {"vertical active", reg::kVActive, emu::regs::kVActive},
        {"vertical back porch", reg::kVBackPorch, emu::regs::kVBackPorch},
        {"vertical sync width", reg::kVSyncWidth, emu::regs::kVSyncWidth},
        {"vertical total", reg::kVTotal, emu::regs::kVTotal},
        {"clock ratio 1 divider", reg::kClockRatio1Low, emu::regs::kClockDivider1},
        {"clock ratio 1 multiplier", reg::kClockRatio1High, emu::regs::kClockMultiplier1},
        {"clock ratio 2 divider", reg::kClockRatio2Low, emu::regs::kClockDivider2},
        {"clock ratio 2 multiplier", reg::kClockRatio2High, emu::regs::kClockMultiplier2},
        {"overlay control", reg::kOverlayControl, emu::regs::kOverlayControl},
        {"overlay start", reg::kOverlayStart, emu::regs::kOverlayStart},
        {"overlay select", reg::kOverlaySelect, emu::regs::kOverlaySelect},
        {"overlay top", reg::kOverlayTop, emu::regs::kOverlayTop},
        {"overlay left", reg::kOverlayLeft, emu::regs::kOverlayLeft},
        {"overlay bottom", reg::kOverlayBottom, emu::regs::kOverlayBottom},
        {"overlay right", reg::kOverlayRight, emu::regs::kOverlayRight},
        {"colour key", reg::kOverlayColorKeyValue, emu::regs::kOverlayKey},
        {"second key", reg::kOverlaySecondKeyValue, emu::regs::kOverlaySecondKey},
    };
    for (const Named& r : registers) EXPECT_EQ(r.driver, r.emulator) << r.what;
}

TEST(Registers, IndexedListsReachPageFC) {
    // An indexed list writes register 0xFC00 | index; the driver's names of
    // the registers it reaches that way lie in that page.
    for (uint16_t r : {reg::kPll, reg::kFormat, reg::kModeWidth, reg::kHActive, reg::kVTotal, reg::kClockF0,
                       reg::kClockControl, reg::kStart6F, reg::kTimingA4, reg::kHold28, reg::kHold59})
        EXPECT_EQ(uint16_t(reg::kIndexedPage | reg::index(r)), r) << std::hex << r;
}

TEST(Registers, BitsAndValuesMeanTheSame) {
    EXPECT_EQ(reg::kPaletteOn, emu::regs::kPaletteOn);
    EXPECT_EQ(reg::kOverlayOn, emu::regs::kOverlayShown);
    EXPECT_EQ(reg::kOverlayColorKey, emu::regs::kOverlayKeyed);
    EXPECT_EQ(reg::kOverlaySecondKey, emu::regs::kOverlaySecondKeyed);
    // The selection the driver writes names, to the emulator, the buffer
    // edited and the one shown (0: the shown one stays).
    for (int edited : {1, 2})
        for (int shown : {0, 1, 2}) {
            const uint8_t select = reg::overlaySelect(edited, shown);
            EXPECT_EQ(emu::regs::editedBuffer(select), edited) << int(select);
            EXPECT_EQ(emu::regs::shownBuffer(select), shown) << int(select);
        }
}

}  // namespace
