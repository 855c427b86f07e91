// SPDX-License-Identifier: MIT
// Source pixel formats of the transfer header and their conversion into the
// device's memory pixels (3 bytes: blue, green, red).
#pragma once

#include <array>
#include <cstdint>

namespace emu::detail {

// How the device reads the pixels that follow a transfer header.
enum class SourceFormat {
    Bgrx32,      // code 0x0E: 4 bytes, blue, green, red, unused
    Bgr24,       // code 0x00 with 3 bytes per pixel: blue, green, red
    Rgb24,       // code 0x08: 3 bytes, red, green, blue
    Rgb565,      // code 0x04: 16-bit little-endian, 5-6-5
    Palette332,  // code 0x00 with 1 byte per pixel: fixed 3-3-2 palette
    Yuy2,        // code 0x8A: Y0 U Y1 V per two pixels of a line
    Unknown,     // any other code: data consumed and dropped
};

int bytesPerPixel(SourceFormat format);

// Header code 0x00 carries 1-byte and 3-byte pixels alike; the device tells
// them apart by the announced data length over the pixel count: three or more
// bytes per pixel are 3-byte pixels, anything less 1-byte palette pixels.
SourceFormat sourceFormatFor(uint8_t headerCode, uint32_t length, uint64_t pixelCount);

// The 8-bit palette: red in bits 7-5, green in 4-2, blue in 1-0, each scaled
// to the full 0..255 range.
struct Bgr {
    uint8_t b, g, r;
};
constexpr Bgr paletteEntry(uint8_t v) {
    return Bgr{uint8_t((v & 3) * 255 / 3), uint8_t(((v >> 2) & 7) * 255 / 7), uint8_t((v >> 5) * 255 / 7)};
}

// BT.601 studio-swing YCbCr to RGB, rounded, clamped.
Bgr yuvToBgr(int y, int u, int v);

// Converts pixel x of a source line of `width` pixels into dst[0..2].
void decodePixel(SourceFormat format, const uint8_t* line, int width, int x, uint8_t* dst);

// Writes `count` target pixels to dst (3 bytes each). Target pixel i comes
// from source pixel columns[i], or from pixel i when columns is null.
void convertLine(SourceFormat format, const uint8_t* line, int width, const int* columns, int count, uint8_t* dst);

}  // namespace emu::detail
