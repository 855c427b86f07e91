// SPDX-License-Identifier: MIT
#include "PixelDecode.h"

#include <algorithm>

namespace emu::detail {

namespace {

// Converts lines of source pixels into 3-byte blue, green, red pixels. convertLine switches on the
// format once per line and runs a convert loop instantiated for that format, whose put reads one
// source pixel and writes three bytes; decodePixel takes the same path with a single column.
// Columns and buffer sizes must be in range on entry, as no put checks them.
uint8_t clamp8(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// Copying the top bits into the low ones spreads the values over 0..255: 31 gives 248 | 7 = 255,
// and 16 gives 128 | 4 = 132.
uint8_t expand5(unsigned v) { return uint8_t((v << 3) | (v >> 2)); }
uint8_t expand6(unsigned v) { return uint8_t((v << 2) | (v >> 4)); }

constexpr std::array<Bgr, 256> makePalette() {
    std::array<Bgr, 256> p{};
    for (int i = 0; i < 256; ++i) p[i] = paletteEntry(uint8_t(i));
    return p;
}
constexpr std::array<Bgr, 256> kPalette = makePalette();

// Blue, green, red first in pixels of `Size` bytes.
template <int Size>
struct BgrFirst {
    static void put(const uint8_t* line, int, int x, uint8_t* d) {
        const uint8_t* s = line + size_t(x) * Size;
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    }
};
using Bgrx32 = BgrFirst<4>;
using Bgr24 = BgrFirst<3>;
struct Rgb24 {
    static void put(const uint8_t* line, int, int x, uint8_t* d) {
        const uint8_t* s = line + size_t(x) * 3;
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
    }
};
struct Rgb565 {
    static void put(const uint8_t* line, int, int x, uint8_t* d) {
        const uint8_t* s = line + size_t(x) * 2;
        unsigned v = unsigned(s[0]) | unsigned(s[1]) << 8;
        d[0] = expand5(v & 31);
        d[1] = expand6((v >> 5) & 63);
        d[2] = expand5(v >> 11);
    }
};
struct Palette332 {
    static void put(const uint8_t* line, int, int x, uint8_t* d) {
        const Bgr& c = kPalette[line[x]];
        d[0] = c.b;
        d[1] = c.g;
        d[2] = c.r;
    }
};
// Two pixels share one chroma pair: Y0 U Y1 V. A line of odd width ends in
// half a pair whose V byte is missing; it is taken as neutral.
struct Yuy2 {
    static void put(const uint8_t* line, int width, int x, uint8_t* d) {
        const uint8_t* pair = line + size_t(x / 2) * 4;
        int y = pair[(x & 1) * 2];
        int u = pair[1];
        int v = (x | 1) < width ? pair[3] : 128;
        Bgr c = yuvToBgr(y, u, v);
        d[0] = c.b;
        d[1] = c.g;
        d[2] = c.r;
    }
};

template <class Pixel>
void convert(const uint8_t* line, int width, const int* columns, int count, uint8_t* dst) {
    if (columns) {
        for (int i = 0; i < count; ++i, dst += 3) Pixel::put(line, width, columns[i], dst);
    } else {
        for (int i = 0; i < count; ++i, dst += 3) Pixel::put(line, width, i, dst);
    }
}

}  // namespace

int bytesPerPixel(SourceFormat format) {
    switch (format) {
        case SourceFormat::Bgrx32: return 4;
        case SourceFormat::Bgr24:
        case SourceFormat::Rgb24: return 3;
        case SourceFormat::Rgb565:
        case SourceFormat::Yuy2: return 2;
        case SourceFormat::Palette332: return 1;
        case SourceFormat::Unknown: return 0;
    }
    return 0;
}

SourceFormat sourceFormatFor(uint8_t headerCode, uint32_t length, uint64_t pixelCount) {
    switch (headerCode) {
        case 0x0E: return SourceFormat::Bgrx32;
        case 0x08: return SourceFormat::Rgb24;
        case 0x04: return SourceFormat::Rgb565;
        case 0x8A: return SourceFormat::Yuy2;
        case 0x00: return pixelCount && length >= 3 * pixelCount ? SourceFormat::Bgr24 : SourceFormat::Palette332;
        default: return SourceFormat::Unknown;
    }
}

Bgr yuvToBgr(int y, int u, int v) {
    int c = 298 * (y - 16) + 128;
    int d = u - 128;
    int e = v - 128;
    return Bgr{clamp8((c + 516 * d) >> 8), clamp8((c - 100 * d - 208 * e) >> 8), clamp8((c + 409 * e) >> 8)};
}

void decodePixel(SourceFormat format, const uint8_t* line, int width, int x, uint8_t* dst) {
    convertLine(format, line, width, &x, 1, dst);
}

void convertLine(SourceFormat format, const uint8_t* line, int width, const int* columns, int count, uint8_t* dst) {
    switch (format) {
        case SourceFormat::Bgrx32: return convert<Bgrx32>(line, width, columns, count, dst);
        case SourceFormat::Bgr24: return convert<Bgr24>(line, width, columns, count, dst);
        case SourceFormat::Rgb24: return convert<Rgb24>(line, width, columns, count, dst);
        case SourceFormat::Rgb565: return convert<Rgb565>(line, width, columns, count, dst);
        case SourceFormat::Palette332: return convert<Palette332>(line, width, columns, count, dst);
        case SourceFormat::Yuy2: return convert<Yuy2>(line, width, columns, count, dst);
        case SourceFormat::Unknown: return;
    }
}

}  // namespace emu::detail
