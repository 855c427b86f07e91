// SPDX-License-Identifier: MIT
// XWD screen dumps: a header of 25 32-bit words (written most significant
// byte first by xwd; a reader accepts either order and tells them apart by
// the file version 7), the window name, the colormap entries (12 bytes
// each: pixel, red, green, blue, flags, pad) and the image rows.
#include "xwd_image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

#include "PixelDecode.h"

namespace xwd {

namespace {

// Turns an XWD dump into an RGB image and compares such an image with the monitor picture. load()
// gathers the bytes and passes them to decode(), which checks the header and all sizes before it
// touches a colour or pixel, then converts each pixel through the channel masks, the dump's
// colormap or the dongle's palette. compare() lays the screen over the monitor picture at an
// offset and counts the pixels beyond the tolerance, while the parse functions read the numbers
// for its options.
constexpr uint32_t kFileVersion = 7;
constexpr uint32_t kHeaderWords = 25;
constexpr uint32_t kZPixmap = 2;
constexpr uint32_t kMsbFirst = 1;
constexpr uint32_t kTrueColor = 4;
constexpr uint32_t kDirectColor = 5;
constexpr size_t kColorSize = 12;

enum Field {
    HeaderSize,
    FileVersion,
    PixmapFormat,
    PixmapDepth,
    PixmapWidth,
    PixmapHeight,
    XOffset,
    ByteOrder,
    BitmapUnit,
    BitmapBitOrder,
    BitmapPad,
    BitsPerPixel,
    BytesPerLine,
    VisualClass,
    RedMask,
    GreenMask,
    BlueMask,
    BitsPerRgb,
    ColormapEntries,
    NColors,
};

uint32_t word(const uint8_t* p, bool msbFirst) {
    return msbFirst ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                    : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

uint16_t half(const uint8_t* p, bool msbFirst) {
    return msbFirst ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

// One pixel value of `bytes` bytes in the image's byte order.
uint32_t pixelAt(const uint8_t* p, int bytes, bool msbFirst) {
    uint32_t v = 0;
    // The bytes 12 34 56 (hex) give 0x123456 most significant first and 0x563412 the other way.
    for (int i = 0; i < bytes; ++i) v |= uint32_t(p[msbFirst ? bytes - 1 - i : i]) << (8 * i);
    return v;
}

// A channel under its mask, widened to 8 bits by repeating its high bits
// (a 5-bit 31 becomes 255, as the server's own expansion does).
uint8_t channel(uint32_t pixel, uint32_t mask) {
    // An empty mask has no lowest set bit, so the loop below would not end.
    if (mask == 0) return 0;
    int shift = 0;
    while (!(mask >> shift & 1)) ++shift;
    // The limit of 32 matters for a mask that reaches the top bit, such as 0xFF000000, as shifting
    // a 32-bit value by 32 is undefined.
    int bits = 0;
    while (shift + bits < 32 && (mask >> (shift + bits) & 1)) ++bits;
    uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8) return uint8_t(v >> (bits - 8));
    uint32_t wide = 0;
    // Repeats the value until at least 8 bits are filled, then keeps the top 8: a 5-bit 20 becomes
    // 10100 10100, or 660, and dropping the lowest 2 of the 10 bits gives 165.
    for (int filled = 0; filled < 8; filled += bits) wide = wide << bits | v;
    int total = ((8 + bits - 1) / bits) * bits;
    return uint8_t(wide >> (total - 8));
}

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

// Returns false with a reason in error, if one is given, for input it cannot read. The image in
// out is replaced only on success.
bool decode(const std::vector<uint8_t>& file, emu::Image& out, std::string* error, Indexed indexed) {
    if (file.size() < kHeaderWords * 4) return fail(error, "too short for an XWD header");
    // The version word is tried in both orders, and the one that yields 7 is used for the header
    // and the colormap.
    bool msbFirst = word(&file[4], true) == kFileVersion;
    if (!msbFirst && word(&file[4], false) != kFileVersion) return fail(error, "not an XWD file of version 7");
    uint32_t h[kHeaderWords];
    for (uint32_t i = 0; i < kHeaderWords; ++i) h[i] = word(&file[4 * i], msbFirst);

    if (h[PixmapFormat] != kZPixmap) return fail(error, "only ZPixmap dumps are read");
    const uint32_t bpp = h[BitsPerPixel];
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return fail(error, "unsupported bits per pixel");
    const uint32_t width = h[PixmapWidth], height = h[PixmapHeight], stride = h[BytesPerLine];
    if (width == 0 || height == 0 || width > 16384 || height > 16384) return fail(error, "implausible size");
    const int bytes = int(bpp / 8);
    // Computed in 64 bits, as are the offsets below, so that large header values cannot wrap
    // around and pass the checks.
    if (uint64_t(stride) < uint64_t(width) * bytes) return fail(error, "rows shorter than the width");

    // The header size includes the window name, so the colormap starts right there and the image
    // rows follow its last entry.
    const uint64_t colors = h[HeaderSize];
    const uint64_t image = colors + uint64_t(h[NColors]) * kColorSize;
    // Covers the colormap and every row at once; the loops below index the file without further
    // checks and rely on this.
    if (h[HeaderSize] < kHeaderWords * 4 || image + uint64_t(stride) * height > file.size())
        return fail(error, "truncated XWD file");

    const bool trueColor = h[VisualClass] == kTrueColor || h[VisualClass] == kDirectColor;
    std::vector<emu::Rgb> colormap;
    if (!trueColor) {
        // Indexed visuals: every pixel value names a colormap entry.
        colormap.resize(size_t(1) << std::min<uint32_t>(bpp, 16));
        // Entries may come in any order, since each names its own pixel; one outside the table is
        // skipped. Of each 16-bit channel the high byte is kept: 0xABCD becomes 0xAB.
        for (uint32_t i = 0; i < h[NColors]; ++i) {
            const uint8_t* c = &file[colors + i * kColorSize];
            uint32_t pixel = word(c, msbFirst);
            if (pixel < colormap.size())
                colormap[pixel] = emu::Rgb{uint8_t(half(c + 4, msbFirst) >> 8), uint8_t(half(c + 6, msbFirst) >> 8),
                                           uint8_t(half(c + 8, msbFirst) >> 8)};
        }
    }

    // The pixels have their own byte order in the header, which may differ from that of the header
    // words.
    const bool pixelsMsbFirst = h[ByteOrder] == kMsbFirst;
    emu::Image picture(static_cast<int>(width), static_cast<int>(height));
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = &file[image + uint64_t(y) * stride];
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t pixel = pixelAt(row + x * bytes, bytes, pixelsMsbFirst);
            emu::Rgb c;
            if (trueColor) {
                c = emu::Rgb{channel(pixel, h[RedMask]), channel(pixel, h[GreenMask]), channel(pixel, h[BlueMask])};
            } else if (indexed == Indexed::DonglePalette) {
                const emu::detail::Bgr p = emu::detail::paletteEntry(uint8_t(pixel));
                c = emu::Rgb{p.r, p.g, p.b};
            } else {
                c = pixel < colormap.size() ? colormap[pixel] : emu::Rgb{};
            }
            picture.set(int(x), int(y), c);
        }
    }
    out = std::move(picture);
    return true;
}

bool load(const std::string& path, emu::Image& out, std::string* error, Indexed indexed) {
    std::vector<uint8_t> data;
    // An empty or cut-off input is not noticed here but by the size checks in decode().
    if (path == "-") {
        data.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in) return fail(error, "cannot open " + path);
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return decode(data, out, error, indexed);
}

CompareResult compare(const emu::Image& screen, const emu::Image& monitor, const CompareOptions& options,
                      emu::Image* diff) {
    const int ox = options.offsetGiven ? options.offsetX : (monitor.width - screen.width) / 2;
    const int oy = options.offsetGiven ? options.offsetY : (monitor.height - screen.height) / 2;
    CompareResult r;
    r.x1 = screen.width;
    r.y1 = screen.height;
    if (diff) *diff = emu::Image(screen.width, screen.height);
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const emu::Rgb s = screen.at(x, y);
            const int mx = x + ox, my = y + oy;
            const bool excluded = std::any_of(options.excluded.begin(), options.excluded.end(),
                                              [&](const Box& b) { return b.contains(x, y); });
            const bool shown = mx >= 0 && my >= 0 && mx < monitor.width && my < monitor.height;
            bool differs = false;
            if (shown && !excluded) {
                const emu::Rgb m = monitor.at(mx, my);
                int delta = std::max({std::abs(s.r - m.r), std::abs(s.g - m.g), std::abs(s.b - m.b)});
                ++r.compared;
                r.maxDelta = std::max(r.maxDelta, delta);
                differs = delta > options.tolerance;
            }
            if (differs) {
                ++r.differing;
                r.x1 = std::min(r.x1, x);
                r.y1 = std::min(r.y1, y);
                r.x2 = std::max(r.x2, x + 1);
                r.y2 = std::max(r.y2, y + 1);
            }
            // The difference picture: differing pixels red, pixels left
            // out blue, the others the screen's, dimmed.
            if (diff)
                diff->set(x, y,
                          differs                ? emu::Rgb{255, 0, 0}
                          : (!shown || excluded) ? emu::Rgb{0, 0, 160}
                                                 : emu::Rgb{uint8_t(s.r / 3), uint8_t(s.g / 3), uint8_t(s.b / 3)});
        }
    }
    if (r.differing == 0) r.x1 = r.y1 = 0;
    return r;
}

bool parsePoint(const std::string& text, int& x, int& y) {
    char rest = 0;
    // The extra %c catches trailing text: "3,4" converts two items and is accepted, "3,4x"
    // converts three and is refused. x and y may have been written even when the result is false.
    return std::sscanf(text.c_str(), "%d,%d%c", &x, &y, &rest) == 2;
}

bool parseBox(const std::string& text, Box& box) {
    char rest = 0;
    // A width or height of 0 is accepted and a negative one refused, while the position may be
    // negative.
    return std::sscanf(text.c_str(), "%d,%d,%d,%d%c", &box.x, &box.y, &box.w, &box.h, &rest) == 4 && box.w >= 0 &&
           box.h >= 0;
}

}  // namespace xwd
