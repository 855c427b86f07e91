// SPDX-License-Identifier: MIT
// The sprite on the dongle: moves seen by the block handler, and the X
// cursor's two bitmaps turned into pixels of the desktop's format and a mask.
#include <array>
#include <cstring>
#include <memory>

#include "desktop/XserverDesktop.h"
#include "xsrv.h"

namespace {

struct XfreeDeleter {
    void operator()(void* p) const { Xfree(p); }
};
using XBytes = std::unique_ptr<uint8_t, XfreeDeleter>;

// Entry b is b with its eight bits in reverse order: X bitmaps are least
// significant bit first, the server's masks most significant bit first.
constexpr std::array<uint8_t, 256> makeBitReversal() {
    std::array<uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        int r = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (b & (1 << bit)) r |= 0x80 >> bit;
        table[size_t(b)] = uint8_t(r);
    }
    return table;
}
constexpr std::array<uint8_t, 256> kBitReversal = makeBitReversal();
static_assert(kBitReversal[0x01] == 0x80 && kBitReversal[0x03] == 0xC0, "bit reversal");

// Bytes of one row of an X cursor bitmap: rows are padded to 32 bits.
size_t bitmapStride(int width) { return size_t((width + 31) / 32) * 4; }

template <typename Store>
void forEachSourceBit(const CursorBits& bits, Store store) {
    const size_t stride = bitmapStride(bits.width);
    for (int y = 0; y < bits.height; ++y) {
        const uint8_t* row = bits.source + size_t(y) * stride;
        for (int x = 0; x < bits.width; ++x)
            store(size_t(y) * bits.width + size_t(x), ((row[x / 8] >> (x % 8)) & 1) != 0);
    }
}

template <typename T>
void paintPixels(uint8_t* out, const CursorBits& bits, Pixel fore, Pixel back) {
    forEachSourceBit(bits, [&](size_t i, bool on) {
        const T value = T(on ? fore : back);
        std::memcpy(out + i * sizeof(T), &value, sizeof(T));
    });
}

// Three-byte pixels are stored in the image byte order in which the frame
// copy holds them, so the cursor matches the pixels it is drawn over.
void paintPackedPixels(uint8_t* out, const CursorBits& bits, Pixel fore, Pixel back, bool bigEndian) {
    forEachSourceBit(bits, [&](size_t i, bool on) {
        const Pixel value = on ? fore : back;
        uint8_t* p = out + i * 3;
        for (int b = 0; b < 3; ++b) p[bigEndian ? 2 - b : b] = uint8_t(value >> (8 * b));
    });
}

Pixel resolve(ColormapPtr colormap, unsigned short red, unsigned short green, unsigned short blue) {
    xColorItem item{};
    item.red = red;
    item.green = green;
    item.blue = blue;
    FakeAllocColor(colormap, &item);
    return item.pixel;
}

}  // namespace

extern "C" {

void trackCursor(XserverDesktop* desktop) {
    const WindowPtr root = GetCurrentRootWindow();
    if (!root || root->drawable.pScreen != desktop->screen) return;
    int x = 0, y = 0;
    GetSpritePosition(&x, &y);
    if (x == desktop->cursorX && y == desktop->cursorY) return;
    desktop->cursorX = x;
    desktop->cursorY = y;
    desktop->server.moveCursor(&desktop->server, x, y);
    ravix::sendPendingUpdates(desktop);
}

// A null cursor is the sprite being hidden: the server gets a cursor with
// no pixels, so the old one is erased and none is drawn.
void setCursorImage(XserverDesktop* desktop, CursorPtr cursor) {
    VNCServerST& server = desktop->server;
    if (!cursor || !cursor->bits) {
        server.defineCursor(&server, 0, 0, 0, 0, nullptr, nullptr);
        ravix::sendPendingUpdates(desktop);
        return;
    }
    const CursorBits& bits = *cursor->bits;
    const PixelFormat& pf = *desktop->frame.format;
    const size_t bytesPerPixel = size_t(pf.bitsPerPixel / 8);
    // Cleared, so that a depth without a pixel layout below gives a black
    // picture rather than whatever the memory held.
    XBytes pixels(static_cast<uint8_t*>(Xcalloc(size_t(bits.width) * bits.height * bytesPerPixel)));

    Pixel fore = 0, back = 0;
    if (ColormapPtr colormap = desktop->colormap) {
        fore = resolve(colormap, cursor->foreRed, cursor->foreGreen, cursor->foreBlue);
        back = resolve(colormap, cursor->backRed, cursor->backGreen, cursor->backBlue);
        FakeFreeColor(colormap, fore);
        FakeFreeColor(colormap, back);
    }

    if (pixels) {
        switch (pf.bitsPerPixel) {
            case 8: paintPixels<uint8_t>(pixels.get(), bits, fore, back); break;
            case 16: paintPixels<uint16_t>(pixels.get(), bits, fore, back); break;
            case 24: paintPackedPixels(pixels.get(), bits, fore, back, pf.bigEndian); break;
            case 32: paintPixels<uint32_t>(pixels.get(), bits, fore, back); break;
            default: break;
        }
    }

    const size_t maskStride = size_t(bits.width + 7) / 8;
    const size_t sourceStride = bitmapStride(bits.width);
    XBytes mask(static_cast<uint8_t*>(Xalloc(bits.height * maskStride)));
    if (mask) {
        for (int y = 0; y < bits.height; ++y)
            for (size_t i = 0; i < maskStride; ++i)
                mask.get()[size_t(y) * maskStride + i] = kBitReversal[bits.mask[size_t(y) * sourceStride + i]];
    }

    server.defineCursor(&server, bits.width, bits.height, bits.xhot, bits.yhot, pixels.get(), mask.get());
    ravix::sendPendingUpdates(desktop);
}

}  // extern "C"
