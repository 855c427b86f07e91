// SPDX-License-Identifier: MIT
// Filling and copying areas of pixel memory: the framebuffer behind the
// windows and the pixmaps' own memory, of 1, 8, 16 or 32 bits per pixel.
#include <pixman.h>

#include <algorithm>
#include <cstring>

#include "state.h"

namespace x15host {

void fillBox(const PixelTarget& t, int x1, int y1, int x2, int y2, uint32_t pixel) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, t.width);
    y2 = std::min(y2, t.height);
    if (x1 >= x2 || y1 >= y2 || !t.bits) return;
    if (t.bitsPerPixel == 1) {
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x) t.set(x, y, pixel);
        return;
    }
    // Rows of both kinds of memory are padded to 32 bits, as pixman wants.
    pixman_fill(reinterpret_cast<uint32_t*>(t.bits), t.stride / 4, t.bitsPerPixel, x1, y1, x2 - x1, y2 - y1, pixel);
}

void fillRegion(const PixelTarget& t, RegionPtr region, uint32_t pixel) {
    const BoxPtr boxes = REGION_RECTS(region);
    for (int i = 0, n = REGION_NUM_RECTS(region); i < n; ++i)
        fillBox(t, boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2, pixel);
}

// Source and destination may be the same memory and overlap, so the source
// area is read into a snapshot first.
void copyRegion(const PixelTarget& dst, const PixelTarget& src, RegionPtr dstRegion, int dx, int dy) {
    if (!REGION_NOTEMPTY(dstRegion) || dst.bitsPerPixel != src.bitsPerPixel || !dst.bits || !src.bits) return;
    const BoxRec e = dstRegion->extents;
    const int sx1 = std::max(e.x1 + dx, 0), sx2 = std::min(e.x2 + dx, src.width);
    const int sy1 = std::max(e.y1 + dy, 0), sy2 = std::min(e.y2 + dy, src.height);
    if (sx1 >= sx2 || sy1 >= sy2) return;
    const int bpp = src.bytesPerPixel;
    // Bitmaps are snapshotted a byte per pixel.
    const int snapBpp = bpp ? bpp : 1;
    const int snapStride = (sx2 - sx1) * snapBpp;
    std::vector<uint8_t> snap(static_cast<size_t>(snapStride) * static_cast<size_t>(sy2 - sy1));
    for (int y = sy1; y < sy2; ++y) {
        uint8_t* row = &snap[static_cast<size_t>(y - sy1) * snapStride];
        if (bpp)
            memcpy(row, src.at(sx1, y), static_cast<size_t>(snapStride));
        else
            for (int x = sx1; x < sx2; ++x) row[x - sx1] = static_cast<uint8_t>(src.get(x, y));
    }

    const BoxPtr boxes = REGION_RECTS(dstRegion);
    for (int i = 0, n = REGION_NUM_RECTS(dstRegion); i < n; ++i) {
        const BoxRec& b = boxes[i];
        // Destination pixels whose source lies inside the snapshot and which
        // land inside the destination memory.
        const int x1 = std::max({int(b.x1), sx1 - dx, 0}), x2 = std::min({int(b.x2), sx2 - dx, dst.width});
        const int y1 = std::max({int(b.y1), sy1 - dy, 0}), y2 = std::min({int(b.y2), sy2 - dy, dst.height});
        if (x1 >= x2) continue;
        for (int y = y1; y < y2; ++y) {
            const uint8_t* from =
                &snap[static_cast<size_t>(y + dy - sy1) * snapStride + static_cast<size_t>(x1 + dx - sx1) * snapBpp];
            if (bpp)
                memcpy(dst.at(x1, y), from, static_cast<size_t>(x2 - x1) * bpp);
            else
                for (int x = x1; x < x2; ++x) dst.set(x, y, from[x - x1]);
        }
    }
}

}  // namespace x15host
