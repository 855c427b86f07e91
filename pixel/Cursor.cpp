// SPDX-License-Identifier: MIT
// The cursor image: pixels, mask and hot spot, and its crop to the shown
// pixels.
#include "pixel/Cursor.h"

#include "region/OutOfMemory.h"
#include "xsrv.h"

namespace {

uint32_t maskRowBytes(int width) { return width > 0 ? (static_cast<uint32_t>(width) + 7) / 8 : 0; }

bool maskBit(const uint8_t* mask, uint32_t rowBytes, int x, int y) {
    return mask[static_cast<size_t>(y) * rowBytes + static_cast<uint32_t>(x) / 8] & (0x80u >> (x % 8));
}

}  // namespace

extern "C" {

uint32_t maskLength(const Cursor* c) {
    return c->height > 0 ? maskRowBytes(c->width) * static_cast<uint32_t>(c->height) : 0;
}

// When the mask storage cannot be had the cursor is left 0 x 0, which
// needs no mask.
void resizeCursor(Cursor* c, int w, int h) {
    const uint32_t before = maskLength(c);
    c->resize(c, w, h);
    const uint32_t after = maskLength(c);
    if (after <= before) return;
    U8ArrayFree(&c->mask);
    U8ArrayInitB(&c->mask, after);
    if (!c->mask.buf) {
        logOutOfMemory("resizeCursor", after);
        c->width = 0;
        c->height = 0;
    }
}

void crop(Cursor* c) {
    const Rect image = c->fullRect(c);
    Rect busy = rect_intersect(image, Rect{c->hotX, c->hotY, c->hotX + 1, c->hotY + 1});
    const uint32_t rowBytes = maskRowBytes(c->width);
    for (int y = 0; y < c->height; ++y) {
        for (int x = 0; x < c->width; ++x) {
            if (!maskBit(c->mask.buf, rowBytes, x, y)) continue;
            if (x < busy.x1) busy.x1 = x;
            if (x >= busy.x2) busy.x2 = x + 1;
            if (y < busy.y1) busy.y1 = y;
            if (y >= busy.y2) busy.y2 = y + 1;
        }
    }
    // A hot spot right of or below the image starts the box outside it;
    // only the image's own pixels are kept.
    busy = rect_intersect(busy, image);
    const int w = busy.x2 - busy.x1;
    const int h = busy.y2 - busy.y1;
    if (w == c->width && h == c->height) return;

    const size_t pixelBytes = size_t{area(busy)} * static_cast<size_t>(c->format->bitsPerPixel / 8);
    const uint32_t newRowBytes = maskRowBytes(w);
    const size_t maskBytes = size_t{newRowBytes} * static_cast<size_t>(h);
    auto* pixels = static_cast<uint8_t*>(Xalloc(pixelBytes));
    auto* mask = static_cast<uint8_t*>(Xcalloc(maskBytes));
    if ((pixelBytes && !pixels) || (maskBytes && !mask)) {
        // The cursor stays uncropped, which shows the same pixels.
        logOutOfMemory("crop", pixelBytes + maskBytes);
        Xfree(pixels);
        Xfree(mask);
        return;
    }
    c->copyOut(c, pixels, busy, 0);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            if (maskBit(c->mask.buf, rowBytes, busy.x1 + col, busy.y1 + row))
                mask[static_cast<size_t>(row) * newRowBytes + static_cast<uint32_t>(col) / 8] |=
                    static_cast<uint8_t>(0x80u >> (col % 8));

    c->resizeCursor(c, w, h);
    c->hotX -= busy.x1;
    c->hotY -= busy.y1;
    Xfree(c->data);
    c->data = pixels;
    c->dataSize = static_cast<uint32_t>(pixelBytes);
    U8ArrayFree(&c->mask);
    U8ArrayInitA(&c->mask, mask);
}

void U8ArrayInit(U8Array* a) { a->buf = nullptr; }

void U8ArrayInitA(U8Array* a, uint8_t* owned) { a->buf = owned; }

void U8ArrayInitB(U8Array* a, unsigned long length) { a->buf = static_cast<uint8_t*>(Xalloc(length)); }

void U8ArrayFree(U8Array* a) {
    Xfree(a->buf);
    a->buf = nullptr;
}

void CursorInit(Cursor* c) {
    ManagedPixelBufferInit(c);
    c->maskLength = maskLength;
    c->resizeCursor = resizeCursor;
    c->crop = crop;
}

void CursorFree(Cursor* c) {
    ManagedPixelBufferFree(c);
    U8ArrayFree(&c->mask);
}

}  // extern "C"
