// SPDX-License-Identifier: MIT
// Pixel memory of drawables: the screen framebuffer behind every window and
// the pixmaps' own memory, pixel access in the server's image byte order
// (LSBFirst) and the screen's GetImage in ZPixmap format.
#include <cstring>

#include "state.h"

namespace x15host {

uint32_t loadPixel(const uint8_t* p, int bytesPerPixel) {
    switch (bytesPerPixel) {
        case 1: return p[0];
        case 2: return uint32_t(p[0]) | uint32_t(p[1]) << 8;
        case 4: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        default: return 0;
    }
}

void storePixel(uint8_t* p, int bytesPerPixel, uint32_t pixel) {
    for (int i = 0; i < bytesPerPixel; ++i) p[i] = static_cast<uint8_t>(pixel >> (8 * i));
}

PixelTarget screenTarget(ScreenState& s) {
    PixelTarget t;
    t.bits = s.fb.data();
    t.stride = s.stride;
    t.bytesPerPixel = s.bitsPerPixel / 8;
    t.bitsPerPixel = s.bitsPerPixel;
    t.width = s.fb.empty() ? 0 : s.screen.width;
    t.height = s.fb.empty() ? 0 : s.screen.height;
    return t;
}

PixelTarget pixelTarget(DrawablePtr drawable) {
    if (drawable->type == DRAWABLE_WINDOW) {
        PixelTarget t = screenTarget(screenState(drawable->pScreen));
        t.originX = drawable->x;
        t.originY = drawable->y;
        return t;
    }
    PixmapPtr pixmap = reinterpret_cast<PixmapPtr>(drawable);
    PixelTarget t;
    t.bits = static_cast<uint8_t*>(pixmap->devPrivate.ptr);
    t.stride = pixmap->devKind;
    t.bytesPerPixel = drawable->bitsPerPixel / 8;
    t.bitsPerPixel = drawable->bitsPerPixel;
    t.width = drawable->width;
    t.height = drawable->height;
    return t;
}

// Rows of the image are padded to 32 bits, as the server's ZPixmap images
// are; only w pixels of each row are written. Pixels outside the drawable's
// memory read as 0. Only ZPixmap of 8, 16 and 32 bits per pixel is produced;
// other requests leave the destination untouched.
void hostGetImage(DrawablePtr drawable, int sx, int sy, int w, int h, unsigned int format, unsigned long planeMask,
                  char* pdstLine) {
    if (format != ZPixmap || w <= 0 || h <= 0) return;
    const PixelTarget t = pixelTarget(drawable);
    const int bpp = t.bytesPerPixel;
    if (bpp != 1 && bpp != 2 && bpp != 4) return;
    const uint32_t depthMask = drawable->depth >= 32 ? 0xFFFFFFFFu : (1u << drawable->depth) - 1;
    const bool allPlanes = (planeMask & depthMask) == depthMask;
    const int dstStride = paddedRowBytes(w, bpp * 8);
    uint8_t* dst = reinterpret_cast<uint8_t*>(pdstLine);
    for (int row = 0; row < h; ++row, dst += dstStride) {
        const int y = t.originY + sy + row;
        const int x0 = t.originX + sx;
        if (allPlanes && y >= 0 && y < t.height && x0 >= 0 && x0 + w <= t.width) {
            memcpy(dst, t.at(x0, y), static_cast<size_t>(w) * bpp);
            continue;
        }
        for (int col = 0; col < w; ++col) {
            const int x = x0 + col;
            const uint32_t v = t.contains(x, y) ? loadPixel(t.at(x, y), bpp) & planeMask : 0;
            storePixel(dst + col * bpp, bpp, v);
        }
    }
}

uint32_t readPixel(int x, int y, int screen) {
    const PixelTarget t = screenTarget(screenState(screen));
    return t.contains(x, y) ? loadPixel(t.at(x, y), t.bytesPerPixel) : 0;
}

void writePixel(int x, int y, uint32_t pixel, int screen) { fillFramebuffer(x, y, 1, 1, pixel, screen); }

void fillFramebuffer(int x, int y, int w, int h, uint32_t pixel, int screen) {
    const PixelTarget t = screenTarget(screenState(screen));
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col)
            if (t.contains(col, row)) storePixel(t.at(col, row), t.bytesPerPixel, pixel);
}

}  // namespace x15host
