// SPDX-License-Identifier: MIT
// An RGB picture as the dongle's monitor shows it, and PNG files of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace emu {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
    friend bool operator!=(Rgb a, Rgb b) { return !(a == b); }
};

// Packed rows of 3 bytes per pixel, red first; no gaps between rows.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    Rgb at(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return Rgb{p[0], p[1], p[2]};
    }
    void set(int x, int y, Rgb c) {
        uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
};

// 8-bit RGB PNG. Both return false (and write or change nothing) on failure;
// an empty image cannot be saved.
bool savePng(const Image& image, const std::string& path);
bool loadPng(const std::string& path, Image& out);

}  // namespace emu
