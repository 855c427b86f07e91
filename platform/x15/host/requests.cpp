// SPDX-License-Identifier: MIT
// The drawing requests of the host API, as the server's dispatch runs them.
// Operations get their own copy of the request's lists: a server's
// operations may change them in place.
#include "x15host/requests.h"

#include "state.h"

namespace x15host {
namespace {

// Checks each drawing request, answers with an X error code or Success, and runs it through the
// GC's operation table. Drawing functions call prepare first, which revalidates a stale GC before
// gc->ops is used. changeGC, copyGC and setClipRectangles edit the GC and record the changed bits
// in stateChanges, so the next drawing request validates it. copyArea and copyPlane leave their
// exposed boxes in one static list, which lastGraphicsExposures reads and the next completed copy
// replaces.
std::vector<BoxRec>& graphicsExposures() {
    static std::vector<BoxRec> boxes;
    return boxes;
}

// The checks and the validation every drawing request starts with.
int prepare(DrawablePtr d, GCPtr gc) {
    // The order of the tests decides which error wins: with both pointers null the answer is
    // BadDrawable.
    if (!d) return BadDrawable;
    if (!gc) return BadGC;
    if (gc->pScreen != d->pScreen || gc->depth != d->depth) return BadMatch;
    // Differing serial numbers mean that the GC was last validated for another drawable or for an
    // earlier state of this one. Validation can install other ops, so callers must not fetch
    // gc->ops before prepare returns.
    if (gc->serialNumber != d->serialNumber || gc->stateChanges) validateGC(gc, d);
    return Success;
}

// Takes over the region and destroys it once its boxes are copied. A null region still clears the
// list, so boxes of an earlier copy do not linger.
void keepExposures(RegionPtr r) {
    graphicsExposures().clear();
    if (!r) return;
    const BoxPtr boxes = REGION_RECTS(r);
    if (REGION_NOTEMPTY(r)) graphicsExposures().assign(boxes, boxes + REGION_NUM_RECTS(r));
    miRegionDestroy(r);
}

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

// The range checks cover these fields whether or not mask selects them, so unselected ones need
// legal values too: a mask of GCForeground with function 16 gives BadValue. They run before the
// first write, so a refused call leaves the GC as it was.
int changeGC(GCPtr gc, unsigned long mask, const GCValues& v) {
    if (!gc) return BadGC;
    // These upper limits also make the casts below lossless, such as a line width of up to 65535
    // in an unsigned short.
    if (!inRange(v.function, 0, 15) || !inRange(v.lineWidth, 0, 0xFFFF) || !inRange(v.lineStyle, 0, 2) ||
        !inRange(v.capStyle, 0, 3) || !inRange(v.joinStyle, 0, 2) || !inRange(v.fillStyle, 0, 3) ||
        !inRange(v.fillRule, 0, 1) || !inRange(v.subwindowMode, 0, 1) || !inRange(v.arcMode, 0, 1) ||
        !inRange(v.dashOffset, 0, 0xFFFF))
        return BadValue;
    if (mask & GCFunction) gc->alu = static_cast<unsigned char>(v.function);
    if (mask & GCPlaneMask) gc->planemask = v.planeMask;
    if (mask & GCForeground) gc->fgPixel = v.foreground;
    if (mask & GCBackground) gc->bgPixel = v.background;
    if (mask & GCLineWidth) gc->lineWidth = static_cast<unsigned short>(v.lineWidth);
    if (mask & GCLineStyle) gc->lineStyle = static_cast<unsigned>(v.lineStyle);
    if (mask & GCCapStyle) gc->capStyle = static_cast<unsigned>(v.capStyle);
    if (mask & GCJoinStyle) gc->joinStyle = static_cast<unsigned>(v.joinStyle);
    if (mask & GCFillStyle) gc->fillStyle = static_cast<unsigned>(v.fillStyle);
    if (mask & GCFillRule) gc->fillRule = static_cast<unsigned>(v.fillRule);
    if (mask & GCTile) gc->tile.pixmap = v.tile;
    if (mask & GCStipple) gc->stipple = v.stipple;
    if (mask & GCTileStipXOrigin) gc->patOrg.x = clamp16(v.tileStipXOrigin);
    if (mask & GCTileStipYOrigin) gc->patOrg.y = clamp16(v.tileStipYOrigin);
    // A null font leaves the present one in place.
    if ((mask & GCFont) && v.font) gc->font = v.font;
    if (mask & GCSubwindowMode) gc->subWindowMode = static_cast<unsigned>(v.subwindowMode);
    if (mask & GCGraphicsExposures) gc->graphicsExposures = v.graphicsExposures;
    if (mask & GCClipXOrigin) gc->clipOrg.x = clamp16(v.clipXOrigin);
    if (mask & GCClipYOrigin) gc->clipOrg.y = clamp16(v.clipYOrigin);
    if (mask & GCDashOffset) gc->dashOffset = static_cast<unsigned short>(v.dashOffset);
    if (mask & GCArcMode) gc->arcMode = static_cast<unsigned>(v.arcMode);
    // Bits are added, not assigned, because earlier changes may still be waiting for validation.
    gc->stateChanges |= mask;
    // GCClipMask can only remove the clip here; a list of rectangles comes in through
    // setClipRectangles.
    if (mask & GCClipMask) gc->funcs->ChangeClip(gc, CT_NONE_CLIP, nullptr, 0);
    gc->funcs->ChangeGC(gc, mask);
    return Success;
}

int copyGC(GCPtr src, GCPtr dst, unsigned long mask) {
    if (!src || !dst) return BadGC;
    // Both GCs must share screen and depth, since pixel values, tiles and private data are only
    // meaningful there.
    if (src->pScreen != dst->pScreen || src->depth != dst->depth) return BadMatch;
    if (mask & GCFunction) dst->alu = src->alu;
    if (mask & GCPlaneMask) dst->planemask = src->planemask;
    if (mask & GCForeground) dst->fgPixel = src->fgPixel;
    if (mask & GCBackground) dst->bgPixel = src->bgPixel;
    if (mask & GCLineWidth) dst->lineWidth = src->lineWidth;
    if (mask & GCLineStyle) dst->lineStyle = src->lineStyle;
    if (mask & GCCapStyle) dst->capStyle = src->capStyle;
    if (mask & GCJoinStyle) dst->joinStyle = src->joinStyle;
    if (mask & GCFillStyle) dst->fillStyle = src->fillStyle;
    if (mask & GCFillRule) dst->fillRule = src->fillRule;
    if (mask & GCTile) dst->tile = src->tile;
    if (mask & GCStipple) dst->stipple = src->stipple;
    if (mask & GCTileStipXOrigin) dst->patOrg.x = src->patOrg.x;
    if (mask & GCTileStipYOrigin) dst->patOrg.y = src->patOrg.y;
    if (mask & GCFont) dst->font = src->font;
    if (mask & GCSubwindowMode) dst->subWindowMode = src->subWindowMode;
    if (mask & GCGraphicsExposures) dst->graphicsExposures = src->graphicsExposures;
    if (mask & GCClipXOrigin) dst->clipOrg.x = src->clipOrg.x;
    if (mask & GCClipYOrigin) dst->clipOrg.y = src->clipOrg.y;
    if (mask & GCDashOffset) dst->dashOffset = src->dashOffset;
    if (mask & GCArcMode) dst->arcMode = src->arcMode;
    dst->stateChanges |= mask;
    // The clip goes through the GC's own function because each GC owns its clip list. Mind the
    // argument order: CopyClip takes the destination first, CopyGC the source first.
    if (mask & GCClipMask) dst->funcs->CopyClip(dst, src);
    dst->funcs->CopyGC(src, mask, dst);
    return Success;
}

int setClipRectangles(GCPtr gc, int xOrigin, int yOrigin, const std::vector<xRectangle>& rects, int ordering) {
    if (!gc) return BadGC;
    // The ordering is the caller's statement about the list. Only its value is checked here, not
    // whether the rectangles really follow it.
    if (ordering != CT_UNSORTED && ordering != CT_YSORTED && ordering != CT_YXSORTED && ordering != CT_YXBANDED)
        return BadValue;
    // The GC's ChangeClip takes the list over and frees it with Xfree.
    auto* list = static_cast<xRectangle*>(Xalloc(sizeof(xRectangle) * (rects.size() + 1)));
    // The spare element keeps the request above zero bytes for an empty list, so null means that
    // allocation failed. The GC has not been touched at this point.
    if (!list) return BadAlloc;
    std::copy(rects.begin(), rects.end(), list);
    gc->clipOrg.x = clamp16(xOrigin);
    gc->clipOrg.y = clamp16(yOrigin);
    // Validation must see both the new origin and the new list, so all three bits are set
    // together.
    gc->stateChanges |= GCClipXOrigin | GCClipYOrigin | GCClipMask;
    gc->funcs->ChangeClip(gc, ordering, list, static_cast<int>(rects.size()));
    return Success;
}

int fillSpans(DrawablePtr d, GCPtr gc, const std::vector<DDXPointRec>& points, const std::vector<int>& widths) {
    // The operation receives one count for both lists, so a shorter widths list would be read past
    // its end.
    if (points.size() != widths.size()) return BadValue;
    if (int rc = prepare(d, gc)) return rc;
    auto p = points;
    auto w = widths;
    // FALSE says that the spans are not sorted, since the order of the points is not checked.
    gc->ops->FillSpans(d, gc, static_cast<int>(p.size()), p.data(), w.data(), FALSE);
    return Success;
}

int setSpans(DrawablePtr d, GCPtr gc, const void* pixels, const std::vector<DDXPointRec>& points,
             const std::vector<int>& widths) {
    if (points.size() != widths.size()) return BadValue;
    if (int rc = prepare(d, gc)) return rc;
    auto p = points;
    auto w = widths;
    // Only the lists are copied; the operation gets the caller's pixels themselves, and the cast
    // merely fits its char pointer parameter.
    gc->ops->SetSpans(d, gc, static_cast<char*>(const_cast<void*>(pixels)), p.data(), w.data(),
                      static_cast<int>(p.size()), FALSE);
    return Success;
}

int putImage(DrawablePtr d, GCPtr gc, int depth, int x, int y, int w, int h, int leftPad, int format,
             const void* bits) {
    if (format != XYBitmap && format != XYPixmap && format != ZPixmap) return BadValue;
    if (int rc = prepare(d, gc)) return rc;
    // A bitmap has depth 1 and takes its colours from the GC, so it suits a drawable of any depth;
    // the other formats carry pixels of the drawable's own depth.
    if (format == XYBitmap ? depth != 1 : depth != d->depth) return BadMatch;
    // Left padding exists only in the XY formats and must stay below one scanline unit: with a pad
    // of 32, values 0 to 31 pass.
    if (format == ZPixmap ? leftPad != 0 : leftPad < 0 || leftPad >= screenInfo.bitmapScanlinePad) return BadMatch;
    gc->ops->PutImage(d, gc, depth, x, y, w, h, leftPad, format, static_cast<char*>(const_cast<void*>(bits)));
    return Success;
}

int copyArea(DrawablePtr src, DrawablePtr dst, GCPtr gc, int sx, int sy, int w, int h, int dx, int dy) {
    if (!src) return BadDrawable;
    if (int rc = prepare(dst, gc)) return rc;
    // prepare has matched the GC with the destination only, so the source is compared here.
    if (src->pScreen != dst->pScreen || src->depth != dst->depth) return BadMatch;
    keepExposures(gc->ops->CopyArea(src, dst, gc, sx, sy, w, h, dx, dy));
    return Success;
}

// Unlike copyArea, the depths may differ, because a single plane is drawn in the GC's foreground
// and background. For a source of depth 8, plane 0x80 passes, 0x81 fails for having two bits, and
// 0x100 fails because 0x100 >> 8 is not zero. Depth 32 skips the shift, which is undefined where
// unsigned long has 32 bits.
int copyPlane(DrawablePtr src, DrawablePtr dst, GCPtr gc, int sx, int sy, int w, int h, int dx, int dy,
              unsigned long plane) {
    if (!src) return BadDrawable;
    if (int rc = prepare(dst, gc)) return rc;
    if (src->pScreen != dst->pScreen) return BadMatch;
    // Exactly one bit, one of the source's planes.
    if (!plane || (plane & (plane - 1)) || (src->depth < 32 && plane >> src->depth)) return BadValue;
    keepExposures(gc->ops->CopyPlane(src, dst, gc, sx, sy, w, h, dx, dy, plane));
    return Success;
}

// The reference is to the live list, so a caller that needs the boxes after another copy must copy
// them.
const std::vector<BoxRec>& lastGraphicsExposures() { return graphicsExposures(); }

namespace {

bool validMode(int mode) { return mode == CoordModeOrigin || mode == CoordModePrevious; }

// A request with one list of items for an operation of the GC's ops.
template <typename Op, typename T>
int listRequest(DrawablePtr d, GCPtr gc, Op GCOps::*op, std::vector<T> items) {
    // Taking items by value gives the operation a private list. The member pointer is applied to
    // gc->ops only after this call, so it picks from the validated table.
    if (int rc = prepare(d, gc)) return rc;
    (gc->ops->*op)(d, gc, static_cast<int>(items.size()), items.data());
    return Success;
}

// The same for a point list in a coordinate mode.
template <typename Op>
int pointRequest(DrawablePtr d, GCPtr gc, Op GCOps::*op, int mode, std::vector<DDXPointRec> points) {
    // The mode is tested before the drawable, so a bad mode gives BadValue even when the drawable
    // is null.
    if (!validMode(mode)) return BadValue;
    if (int rc = prepare(d, gc)) return rc;
    (gc->ops->*op)(d, gc, mode, static_cast<int>(points.size()), points.data());
    return Success;
}

}  // namespace

int polyPoint(DrawablePtr d, GCPtr gc, int mode, const std::vector<DDXPointRec>& points) {
    return pointRequest(d, gc, &GCOps::PolyPoint, mode, points);
}

int polyLine(DrawablePtr d, GCPtr gc, int mode, const std::vector<DDXPointRec>& points) {
    return pointRequest(d, gc, &GCOps::Polylines, mode, points);
}

int polySegment(DrawablePtr d, GCPtr gc, const std::vector<xSegment>& segments) {
    return listRequest(d, gc, &GCOps::PolySegment, segments);
}

int polyRectangle(DrawablePtr d, GCPtr gc, const std::vector<xRectangle>& rects) {
    return listRequest(d, gc, &GCOps::PolyRectangle, rects);
}

int polyArc(DrawablePtr d, GCPtr gc, const std::vector<xArc>& arcs) {
    return listRequest(d, gc, &GCOps::PolyArc, arcs);
}

int fillPoly(DrawablePtr d, GCPtr gc, int shape, int mode, const std::vector<DDXPointRec>& points) {
    if (shape != Complex && shape != Nonconvex && shape != Convex) return BadValue;
    if (!validMode(mode)) return BadValue;
    if (int rc = prepare(d, gc)) return rc;
    auto p = points;
    gc->ops->FillPolygon(d, gc, shape, mode, static_cast<int>(p.size()), p.data());
    return Success;
}

int polyFillRect(DrawablePtr d, GCPtr gc, const std::vector<xRectangle>& rects) {
    return listRequest(d, gc, &GCOps::PolyFillRect, rects);
}

int polyFillArc(DrawablePtr d, GCPtr gc, const std::vector<xArc>& arcs) {
    return listRequest(d, gc, &GCOps::PolyFillArc, arcs);
}

namespace {
// Two-byte characters as the protocol sends them: row byte, column byte.
std::vector<unsigned short> wire16(const std::vector<uint16_t>& text) {
    // The result is a byte sequence in unsigned short storage and must not be read as numbers.
    // 0x3042 is stored as 0x30 then 0x42 on a host of either byte order.
    std::vector<unsigned short> out(text.size());
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<unsigned char>(text[i] >> 8);
        bytes[2 * i + 1] = static_cast<unsigned char>(text[i]);
    }
    return out;
}
}  // namespace

int polyText8(DrawablePtr d, GCPtr gc, int x, int y, const std::string& text, int* endX) {
    if (int rc = prepare(d, gc)) return rc;
    std::string t = text;
    // The operation returns the x position after the text. &t[0] is valid for an empty string too.
    const int end = gc->ops->PolyText8(d, gc, x, y, static_cast<int>(t.size()), &t[0]);
    // endX is optional, and it is left unwritten when prepare fails.
    if (endX) *endX = end;
    return Success;
}

int polyText16(DrawablePtr d, GCPtr gc, int x, int y, const std::vector<uint16_t>& text, int* endX) {
    if (int rc = prepare(d, gc)) return rc;
    std::vector<unsigned short> t = wire16(text);
    // The count is in characters, not bytes.
    const int end = gc->ops->PolyText16(d, gc, x, y, static_cast<int>(t.size()), t.data());
    if (endX) *endX = end;
    return Success;
}

int imageText8(DrawablePtr d, GCPtr gc, int x, int y, const std::string& text) {
    if (int rc = prepare(d, gc)) return rc;
    std::string t = text;
    gc->ops->ImageText8(d, gc, x, y, static_cast<int>(t.size()), &t[0]);
    return Success;
}

int imageText16(DrawablePtr d, GCPtr gc, int x, int y, const std::vector<uint16_t>& text) {
    if (int rc = prepare(d, gc)) return rc;
    std::vector<unsigned short> t = wire16(text);
    gc->ops->ImageText16(d, gc, x, y, static_cast<int>(t.size()), t.data());
    return Success;
}

int polyGlyphBlt(DrawablePtr d, GCPtr gc, int x, int y, const std::vector<CharInfoPtr>& glyphs) {
    if (int rc = prepare(d, gc)) return rc;
    // Only the pointers are copied; the glyph records stay shared with the caller.
    auto g = glyphs;
    gc->ops->PolyGlyphBlt(d, gc, x, y, static_cast<unsigned>(g.size()), g.data(), nullptr);
    return Success;
}

int imageGlyphBlt(DrawablePtr d, GCPtr gc, int x, int y, const std::vector<CharInfoPtr>& glyphs) {
    if (int rc = prepare(d, gc)) return rc;
    auto g = glyphs;
    gc->ops->ImageGlyphBlt(d, gc, x, y, static_cast<unsigned>(g.size()), g.data(), nullptr);
    return Success;
}

int pushPixels(GCPtr gc, PixmapPtr bitmap, DrawablePtr d, int w, int h, int x, int y) {
    if (!bitmap) return BadDrawable;
    if (int rc = prepare(d, gc)) return rc;
    // The bitmap acts as a stencil for the GC's fill, so it needs depth 1 while the GC matches d.
    if (bitmap->drawable.depth != 1 || bitmap->drawable.pScreen != d->pScreen) return BadMatch;
    gc->ops->PushPixels(gc, bitmap, d, w, h, x, y);
    return Success;
}

}  // namespace x15host
