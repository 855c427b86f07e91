// The host's GC operations. Solid rectangle fills, images and area copies
// draw for real (copy raster operation, all planes); the other operations
// draw nothing yet.
#include "state.h"

namespace x15host {
namespace {

// The part of a drawable-relative rectangle that drawing through gc reaches,
// in the memory coordinates of the drawable's pixel target.
RegionRec clippedBox(const PixelTarget& t, GCPtr gc, int x, int y, int w, int h) {
    BoxRec box;
    box.x1 = clamp16(long(t.originX) + x);
    box.y1 = clamp16(long(t.originY) + y);
    box.x2 = clamp16(long(box.x1) + w);
    box.y2 = clamp16(long(box.y1) + h);
    RegionRec r;
    if (box.x1 >= box.x2 || box.y1 >= box.y2) {
        miRegionInit(&r, nullptr, 1);
        return r;
    }
    miRegionInit(&r, &box, 1);
    if (gc->pCompositeClip) miIntersect(&r, &r, gc->pCompositeClip);
    return r;
}

void opFillSpans(DrawablePtr, GCPtr, int, DDXPointPtr, int*, int) {}
void opSetSpans(DrawablePtr, GCPtr, char*, DDXPointPtr, int*, int, int) {}

void opPutImage(DrawablePtr d, GCPtr gc, int depth, int x, int y, int w, int h, int, int format,
                char* bits) {
    if (format != ZPixmap || depth != d->depth || w <= 0 || h <= 0) return;
    const PixelTarget dst = pixelTarget(d);
    PixelTarget src;
    src.bits = reinterpret_cast<uint8_t*>(bits);
    src.bytesPerPixel = d->bitsPerPixel / 8;
    src.stride = paddedRowBytes(w, d->bitsPerPixel);
    src.width = w;
    src.height = h;
    RegionRec r = clippedBox(dst, gc, x, y, w, h);
    copyRegion(dst, src, &r, -(dst.originX + x), -(dst.originY + y));
    miRegionUninit(&r);
}

RegionPtr opCopyArea(DrawablePtr s, DrawablePtr d, GCPtr gc, int sx, int sy, int w, int h, int dx, int dy) {
    const PixelTarget dst = pixelTarget(d);
    const PixelTarget src = pixelTarget(s);
    RegionRec r = clippedBox(dst, gc, dx, dy, w, h);
    copyRegion(dst, src, &r, (src.originX + sx) - (dst.originX + dx), (src.originY + sy) - (dst.originY + dy));
    miRegionUninit(&r);
    return nullptr;
}

RegionPtr opCopyPlane(DrawablePtr, DrawablePtr, GCPtr, int, int, int, int, int, int, unsigned long) {
    return nullptr;
}
void opPolyPoint(DrawablePtr, GCPtr, int, int, DDXPointPtr) {}
void opPolylines(DrawablePtr, GCPtr, int, int, DDXPointPtr) {}
void opPolySegment(DrawablePtr, GCPtr, int, xSegment*) {}
void opPolyRectangle(DrawablePtr, GCPtr, int, xRectangle*) {}
void opPolyArc(DrawablePtr, GCPtr, int, xArc*) {}
void opFillPolygon(DrawablePtr, GCPtr, int, int, int, DDXPointPtr) {}

void opPolyFillRect(DrawablePtr d, GCPtr gc, int n, xRectangle* rects) {
    const PixelTarget t = pixelTarget(d);
    for (int i = 0; i < n; ++i) {
        RegionRec r = clippedBox(t, gc, rects[i].x, rects[i].y, rects[i].width, rects[i].height);
        fillRegion(t, &r, static_cast<uint32_t>(gc->fgPixel));
        miRegionUninit(&r);
    }
}

void opPolyFillArc(DrawablePtr, GCPtr, int, xArc*) {}
int opPolyText8(DrawablePtr, GCPtr, int x, int, int, char*) { return x; }
int opPolyText16(DrawablePtr, GCPtr, int x, int, int, unsigned short*) { return x; }
void opImageText8(DrawablePtr, GCPtr, int, int, int, char*) {}
void opImageText16(DrawablePtr, GCPtr, int, int, int, unsigned short*) {}
void opImageGlyphBlt(DrawablePtr, GCPtr, int, int, unsigned int, CharInfoPtr*, pointer) {}
void opPolyGlyphBlt(DrawablePtr, GCPtr, int, int, unsigned int, CharInfoPtr*, pointer) {}
void opPushPixels(GCPtr, PixmapPtr, DrawablePtr, int, int, int, int) {}

}  // namespace

GCOps hostGCOps = {
    opFillSpans,   opSetSpans,     opPutImage,     opCopyArea,     opCopyPlane,   opPolyPoint,
    opPolylines,   opPolySegment,  opPolyRectangle, opPolyArc,     opFillPolygon, opPolyFillRect,
    opPolyFillArc, opPolyText8,    opPolyText16,   opImageText8,   opImageText16, opImageGlyphBlt,
    opPolyGlyphBlt, opPushPixels,  {nullptr},
};

}  // namespace x15host
