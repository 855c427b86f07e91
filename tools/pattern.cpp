// SPDX-License-Identifier: MIT
#include "tools/pattern.h"

namespace pattern {
namespace {

// 191 is about 75 % of 255. barsAt and bandsAt index this table directly, so its order is the
// order on screen.
constexpr Rgb kBars[8] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                          {191, 0, 191},   {191, 0, 0},   {0, 0, 191},   {0, 0, 0}};
constexpr Rgb kBorder = {255, 255, 255};

uint8_t* putPixel(uint8_t* p, Rgb c, int pixelFormat) {
    switch (pixelFormat) {
        case 2:
            *p++ = c.b;
            *p++ = c.g;
            *p++ = c.r;
            *p++ = 0;
            break;
        case 3: {
            const unsigned v = (c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3);
            *p++ = uint8_t(v);
            *p++ = uint8_t(v >> 8);
            break;
        }
        case 5: *p++ = uint8_t((c.r >> 5) << 5 | (c.g >> 5) << 2 | (c.b >> 6)); break;
        case 6:
            *p++ = c.b;
            *p++ = c.g;
            *p++ = c.r;
            break;
    }
    return p;
}

int clampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// BT.601 studio range.
void toYuv(Rgb c, int* y, int* u, int* v) {
    *y = clampByte(16 + (65738 * c.r + 129057 * c.g + 25064 * c.b + 128000) / 256000);
    *u = clampByte(128 + (-37945 * c.r - 74494 * c.g + 112439 * c.b) / 256000);
    *v = clampByte(128 + (112439 * c.r - 94154 * c.g - 18285 * c.b) / 256000);
}

}  // namespace

Rgb barsAt(int x, int y, int width, int height) {
    if (x == 0 || y == 0 || x == width - 1 || y == height - 1) return kBorder;
    return kBars[size_t(x) * 8 / size_t(width)];
}

Rgb bandsAt(int, int y, int, int height) { return kBars[size_t(y) * 8 / size_t(height)]; }

int bytesPerPixel(int pixelFormat) {
    switch (pixelFormat) {
        case 2: return 4;
        case 3: return 2;
        case 5: return 1;
        case 6: return 3;
        default: return 0;
    }
}

std::vector<uint8_t> barsFrame(int width, int height, int pixelFormat) {
    const int bpp = bytesPerPixel(pixelFormat);
    if (bpp == 0 || width <= 0 || height <= 0) return {};
    std::vector<uint8_t> frame(size_t(width) * size_t(height) * size_t(bpp));
    uint8_t* p = frame.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p = putPixel(p, barsAt(x, y, width, height), pixelFormat);
    return frame;
}

std::vector<uint8_t> bandsYuy2(int width, int height) {
    width &= ~1;
    if (width <= 0 || height <= 0) return {};
    std::vector<uint8_t> picture(size_t(width) * size_t(height) * 2);
    uint8_t* p = picture.data();
    for (int y = 0; y < height; ++y) {
        int yy, u, v;
        toYuv(bandsAt(0, y, width, height), &yy, &u, &v);
        for (int x = 0; x < width; x += 2) {
            *p++ = uint8_t(yy);
            *p++ = uint8_t(u);
            *p++ = uint8_t(yy);
            *p++ = uint8_t(v);
        }
    }
    return picture;
}

}  // namespace pattern
