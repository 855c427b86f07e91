// SPDX-License-Identifier: MIT
// The built-in font's glyph shapes: 5 pixels wide, 7 rows standing on the
// baseline and 2 rows below it; bit 4 is the leftmost pixel.
#pragma once
#include <cstdint>

namespace x15host {

constexpr int kFirstChar = 32, kGlyphCount = 95;
constexpr int kCapRows = 7, kGlyphRows = 9;
extern const uint8_t kGlyphTable[kGlyphCount][kGlyphRows];

}  // namespace x15host
