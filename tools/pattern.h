// SPDX-License-Identifier: MIT
// Test pictures for the dongle: colour bars with a 1-pixel border that fill
// a frame, in the pixel formats of the transfers, and a YUY2 picture for the
// overlay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pattern {

struct Rgb {
    uint8_t r, g, b;
    friend bool operator==(Rgb a, Rgb c) { return a.r == c.r && a.g == c.g && a.b == c.b; }
};

// Eight vertical bars of 75 % colours (grey, yellow, cyan, green, magenta,
// red, blue, black) inside a 1-pixel full-white border.
Rgb barsAt(int x, int y, int width, int height);

// The same bars turned into eight horizontal bands, without border: the
// overlay picture.
Rgb bandsAt(int x, int y, int width, int height);

// Bytes per pixel of a frame pixel format (0 for one it cannot encode).
int bytesPerPixel(int pixelFormat);

// The bars as packed pixels of a frame pixel format: 2 blue-green-red-unused,
// 3 RGB 5-6-5 little-endian, 5 the 3-3-2 palette index, 6 blue-green-red.
// Empty for another format.
std::vector<uint8_t> barsFrame(int width, int height, int pixelFormat);

// The bands as YUY2 (Y0 U Y1 V per pixel pair, BT.601 studio range); the
// width is rounded down to even.
std::vector<uint8_t> bandsYuy2(int width, int height);

}  // namespace pattern
