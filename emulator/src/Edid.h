// SPDX-License-Identifier: MIT
// The monitor behind the emulated dongle: a 19-inch 1280 x 1024 LCD.
#pragma once

#include <array>
#include <cstdint>

#include "emu/Emulator.h"

namespace emu::detail {

// 512 bytes as the dongle answers the monitor-data request: one EDID 1.3
// block (no extension blocks) followed by zero bytes.
std::array<uint8_t, kEdidSize> monitorEdid();

// Sum of the 128 bytes of an EDID block modulo 256; 0 for a valid block.
uint8_t edidBlockSum(const uint8_t* block);

}  // namespace emu::detail
