// SPDX-License-Identifier: MIT
// The expected picture of the dongle, from the host's framebuffer and cursor.
#include "tests/e2e/MirrorPicture.h"

#include <sstream>

#include "x15host/host.h"

namespace e2e {
namespace {

// A 24-bit screen pixel as the dongle keeps it.
emu::Rgb rgbOf(uint32_t pixel) { return emu::Rgb{uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)}; }

bool bitAt(const unsigned char* bitmap, int width, int x, int y) {
    // Rows are padded to 32 bits, so a width of 24 takes 4 bytes and 33 takes 8. Within a byte,
    // bit 0 is the leftmost pixel.
    const int stride = (width + 31) / 32 * 4;
    return (bitmap[y * stride + x / 8] >> (x % 8)) & 1;
}

}  // namespace

emu::Image expectedPicture(const emu::Image& frame, CursorPtr cursor, int spriteX, int spriteY) {
    const ScreenPtr screen = x15host::screen();
    const int width = screen->width, height = screen->height;
    // A 1400-wide screen in a 1408-wide frame starts at x = 4. For a screen larger than the frame
    // the offset turns negative, and put drops what falls outside.
    const int offsetX = (frame.width - width) / 2, offsetY = (frame.height - height) / 2;
    // Starting from a copy makes pixels outside the screen's picture equal to themselves, so they
    // never count as differing.
    emu::Image expected = frame;
    auto put = [&](int x, int y, emu::Rgb c) {
        const int fx = x + offsetX, fy = y + offsetY;
        if (fx >= 0 && fy >= 0 && fx < frame.width && fy < frame.height) expected.set(fx, fy, c);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) put(x, y, rgbOf(x15host::readPixel(x, y)));

    if (!cursor || !cursor->bits) return expected;
    const CursorBits& bits = *cursor->bits;
    const emu::Rgb fore = rgbOf(x15host::pixelFor(cursor->foreRed, cursor->foreGreen, cursor->foreBlue));
    const emu::Rgb back = rgbOf(x15host::pixelFor(cursor->backRed, cursor->backGreen, cursor->backBlue));
    for (int cy = 0; cy < bits.height; ++cy)
        for (int cx = 0; cx < bits.width; ++cx) {
            // The sprite position is that of the hot spot: with sprite (470, 280) and hot spot
            // (12, 10), the bitmap starts at (458, 270).
            const int x = spriteX - bits.xhot + cx, y = spriteY - bits.yhot + cy;
            // Clipped to the screen and not the frame, so the cursor never reaches into the border
            // around a centred picture.
            if (x < 0 || y < 0 || x >= width || y >= height || !bitAt(bits.mask, bits.width, cx, cy)) continue;
            put(x, y, bitAt(bits.source, bits.width, cx, cy) ? fore : back);
        }
    return expected;
}

Comparison compareWithScreen(const emu::Image& frame, CursorPtr cursor, int spriteX, int spriteY) {
    Comparison c;
    // Without this, an empty frame would have no pixels to compare and would pass as a match.
    if (frame.empty()) {
        c.differing = 1;
        c.first = "the dongle shows no picture";
        return c;
    }
    const emu::Image expected = expectedPicture(frame, cursor, spriteX, spriteY);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const emu::Rgb want = expected.at(x, y), got = frame.at(x, y);
            if (want == got) continue;
            // Text is built for the first difference only, in row order; later ones just raise the
            // count.
            if (c.differing++ == 0) {
                std::ostringstream os;
                os << "dongle pixel (" << x << "," << y << ") is " << int(got.r) << "," << int(got.g) << ","
                   << int(got.b) << ", should be " << int(want.r) << "," << int(want.g) << "," << int(want.b);
                c.first = os.str();
            }
        }
    return c;
}

}  // namespace e2e
