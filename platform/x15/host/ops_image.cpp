// SPDX-License-Identifier: MIT
// Images and copies: PutImage in ZPixmap, XYPixmap and XYBitmap format,
// CopyArea and CopyPlane between any drawables of a screen, PushPixels.
// Bitmaps and image planes are read least significant bit first, rows
// padded to 32 bits, as the server's bitmap format says.
#include "gc_ops.h"
#include "painter.h"
#include "scoped_region.h"

namespace x15host {
namespace {

int bitAt(const uint8_t* row, int i) { return row[i / 8] >> (i % 8) & 1; }

// Runs of equal bits in a bitmap row of width pixels starting at bit first;
// calls run(x1, x2, bit) for each.
template <typename Run>
void bitRuns(const uint8_t* row, int first, int width, Run run) {
    for (int x = 0; x < width;) {
        const int bit = bitAt(row, first + x);
        int end = x + 1;
        while (end < width && bitAt(row, first + end) == bit) ++end;
        run(x, end, bit);
        x = end;
    }
}

BoxRec boxAt(const PixelTarget& t, int x, int y, int w, int h) {
    const long x1 = long(t.originX) + x, y1 = long(t.originY) + y;
    return {clamp16(x1), clamp16(y1), clamp16(x1 + w), clamp16(y1 + h)};
}

// Where the source drawable's pixels are valid, in its memory coordinates:
// the visible part of a window (with its inferiors as the GC's subwindow
// mode says), or the whole pixmap.
void validSource(DrawablePtr src, GCPtr gc, RegionPtr out) {
    if (src->type != DRAWABLE_WINDOW) {
        ScopedRegion all(BoxRec{0, 0, clamp16(src->width), clamp16(src->height)});
        miRegionCopy(out, all);
        return;
    }
    WindowPtr w = reinterpret_cast<WindowPtr>(src);
    if (gc->subWindowMode == IncludeInferiors)
        miIntersect(out, &w->borderClip, &w->winSize);
    else
        miRegionCopy(out, &w->clipList);
}

// One area copy: the destination pixels (memory coordinates) that get a
// valid source pixel found shift away, and those that cannot.
struct CopyPlan {
    ScopedRegion copied, lost;
    int shiftX = 0, shiftY = 0;

    CopyPlan(DrawablePtr src, GCPtr gc, const PixelTarget& s, const PixelTarget& d, int sx, int sy, int w, int h,
             int dx, int dy) {
        ScopedRegion area(boxAt(d, dx, dy, w, h));
        if (gc->pCompositeClip) miIntersect(area, area, gc->pCompositeClip);
        shiftX = (s.originX + sx) - (d.originX + dx);
        shiftY = (s.originY + sy) - (d.originY + dy);
        ScopedRegion sourceBox(boxAt(s, sx, sy, w, h));
        validSource(src, gc, copied);
        miIntersect(copied, copied, sourceBox);
        miTranslateRegion(copied, -shiftX, -shiftY);
        miIntersect(copied, copied, area);
        miSubtract(lost, area, copied);
    }

    // What could not be copied, for graphics exposures: a region in the
    // destination's coordinates, or null.
    RegionPtr exposures(GCPtr gc, const PixelTarget& d) {
        if (!gc->graphicsExposures || lost.empty()) return nullptr;
        RegionPtr r = miRegionCreate(nullptr, 1);
        miRegionCopy(r, lost);
        miTranslateRegion(r, -d.originX, -d.originY);
        return r;
    }
};

}  // namespace

void opPutImage(DrawablePtr d, GCPtr gc, int depth, int x, int y, int w, int h, int leftPad, int format, char* bits) {
    if (w <= 0 || h <= 0) return;
    const Painter p(d, gc);
    const auto* data = reinterpret_cast<const uint8_t*>(bits);
    if (format == ZPixmap && depth == d->depth) {
        PixelTarget src;
        src.bits = reinterpret_cast<uint8_t*>(bits);
        src.bitsPerPixel = d->bitsPerPixel;
        src.bytesPerPixel = d->bitsPerPixel / 8;
        src.stride = paddedRowBytes(w, d->bitsPerPixel);
        src.width = w;
        src.height = h;
        const PixelTarget& dst = p.target();
        ScopedRegion r(boxAt(dst, x, y, w, h));
        if (p.clip()) miIntersect(r, r, p.clip());
        copyRegion(dst, src, r, -(dst.originX + x), -(dst.originY + y));
        return;
    }
    const int rowBytes = paddedRowBytes(w + leftPad, 1);
    if (format == XYBitmap) {
        const uint32_t pixel[2] = {static_cast<uint32_t>(gc->bgPixel), static_cast<uint32_t>(gc->fgPixel)};
        for (int row = 0; row < h; ++row)
            bitRuns(data + row * rowBytes, leftPad, w,
                    [&](int x1, int x2, int bit) { p.span(x + x1, x + x2, y + row, pixel[bit]); });
        return;
    }
    // XYPixmap: one bitmap per plane, the most significant plane first.
    if (format == XYPixmap && depth == d->depth) {
        const size_t planeBytes = static_cast<size_t>(rowBytes) * static_cast<size_t>(h);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                uint32_t v = 0;
                for (int plane = 0; plane < depth; ++plane)
                    v = v << 1 |
                        static_cast<uint32_t>(bitAt(data + plane * planeBytes + row * rowBytes, leftPad + col));
                p.point(x + col, y + row, v);
            }
    }
}

RegionPtr opCopyArea(DrawablePtr src, DrawablePtr dst, GCPtr gc, int sx, int sy, int w, int h, int dx, int dy) {
    if (w <= 0 || h <= 0) return nullptr;
    const PixelTarget s = pixelTarget(src), d = pixelTarget(dst);
    CopyPlan plan(src, gc, s, d, sx, sy, w, h, dx, dy);
    copyRegion(d, s, plan.copied, plan.shiftX, plan.shiftY);
    return plan.exposures(gc, d);
}

// Source pixels with the plane set become the foreground, the others the
// background.
RegionPtr opCopyPlane(DrawablePtr src, DrawablePtr dst, GCPtr gc, int sx, int sy, int w, int h, int dx, int dy,
                      unsigned long plane) {
    if (w <= 0 || h <= 0) return nullptr;
    const PixelTarget s = pixelTarget(src), d = pixelTarget(dst);
    CopyPlan plan(src, gc, s, d, sx, sy, w, h, dx, dy);
    const uint32_t pixel[2] = {static_cast<uint32_t>(gc->bgPixel), static_cast<uint32_t>(gc->fgPixel)};
    const BoxPtr boxes = REGION_RECTS(plan.copied.get());
    for (int i = 0, n = REGION_NUM_RECTS(plan.copied.get()); i < n; ++i)
        for (int y = std::max<int>(boxes[i].y1, 0); y < std::min<int>(boxes[i].y2, d.height); ++y)
            for (int x = std::max<int>(boxes[i].x1, 0); x < std::min<int>(boxes[i].x2, d.width); ++x) {
                const int fx = x + plan.shiftX, fy = y + plan.shiftY;
                const bool set = s.contains(fx, fy) && (s.get(fx, fy) & plane);
                d.set(x, y, pixel[set]);
            }
    return plan.exposures(gc, d);
}

// The bitmap's set pixels, from its top-left corner, paint the foreground.
void opPushPixels(GCPtr gc, PixmapPtr bitmap, DrawablePtr d, int w, int h, int x, int y) {
    const Painter p(d, gc);
    const PixelTarget b = pixelTarget(&bitmap->drawable);
    w = std::min(w, b.width);
    h = std::min(h, b.height);
    for (int row = 0; row < h; ++row)
        bitRuns(b.bits + row * b.stride, 0, w, [&](int x1, int x2, int bit) {
            if (bit) p.span(x + x1, x + x2, y + row, static_cast<uint32_t>(gc->fgPixel));
        });
}

}  // namespace x15host
