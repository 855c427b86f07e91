// SPDX-License-Identifier: MIT
// GC operations whose exact pixels only the drawing code knows: spans, plane
// copies, lines, arcs, polygons, text and pushed pixels. Each reports the
// bounding area of what it can touch, clipped to where the GC can draw, so
// everything drawn reaches the dongle; lists of items follow the same
// five-item rule as the other operations. These areas are computed in full
// precision and held to the 16-bit coordinate range.
#include <algorithm>

#include "hooks/GCHooks.h"
#include "hooks/GCUnwrappers.h"
#include "hooks/ItemArea.h"
#include "hooks/LineReach.h"
#include "hooks/WatchedOp.h"

namespace {

// Points of a line or polygon list made absolute (CoordModePrevious makes
// each relative to the one before it), and their bounding box.
struct PointBounds {
    long minX, minY, maxX, maxY;
};
PointBounds boundsOf(int mode, int n, const DDXPointRec* pts) {
    long x = pts[0].x, y = pts[0].y;
    PointBounds b{x, y, x, y};
    for (int i = 1; i < n; ++i) {
        x = mode == CoordModePrevious ? x + pts[i].x : pts[i].x;
        y = mode == CoordModePrevious ? y + pts[i].y : pts[i].y;
        b.minX = std::min(b.minX, x);
        b.minY = std::min(b.minY, y);
        b.maxX = std::max(b.maxX, x);
        b.maxY = std::max(b.maxY, y);
    }
    return b;
}

// One rectangle of the drawable, moved to the screen.
void holdRect(HookRegion& area, ScreenPtr screen, DrawablePtr d, long x1, long y1, long x2, long y2) {
    xRectangle r = rectBetween(d->x + x1, d->y + y1, d->x + x2, d->y + y2);
    area.initRects(screen, 1, &r);
}

// Spans come from the server's own line, arc and polygon code. When the GC
// asks for translation (miTranslate) that code has already moved them to
// the screen; otherwise they are relative to the drawable.
void holdSpans(HookRegion& area, ScreenPtr screen, DrawablePtr d, GCPtr gc, int n, const DDXPointRec* pts,
               const int* widths) {
    if (n <= 0) return;
    const long ox = gc->miTranslate ? 0 : d->x, oy = gc->miTranslate ? 0 : d->y;
    buildItemArea<1>(area, screen, n, [&](int i, auto add) {
        add(rectBetween(ox + pts[i].x, oy + pts[i].y, ox + pts[i].x + widths[i], oy + pts[i].y + 1));
    });
}

// Arcs inside their bounding rectangles, one pixel wider and taller (both
// edges are drawn), widened by the line's reach when stroked.
void holdArcs(HookRegion& area, ScreenPtr screen, DrawablePtr d, int n, const xArc* arcs, long reach) {
    if (n <= 0) return;
    buildItemArea<1>(area, screen, n, [&](int i, auto add) {
        const xArc& a = arcs[i];
        add(rectBetween(d->x + a.x - reach, d->y + a.y - reach, d->x + a.x + a.width + 1 + reach,
                        d->y + a.y + a.height + 1 + reach));
    });
}

// Text of count characters at (x, y) from the font's extents: the pen moves
// by at most count widths either way, ink reaches the side bearings beyond
// it, and rows span the taller of the font's and its characters' ascent
// and descent. Image text fills the font's rows along the pen's path too.
void holdText(HookRegion& area, ScreenPtr screen, DrawablePtr d, GCPtr gc, int x, int y, int count) {
    FontPtr font = gc->font;
    if (!font || count <= 0) return;
    const long n = count;
    const long left = x + std::min(0L, n * FONTMINBOUNDS(font, characterWidth)) +
                      std::min<long>(0, FONTMINBOUNDS(font, leftSideBearing));
    const long right = x + std::max(0L, n * FONTMAXBOUNDS(font, characterWidth)) +
                       std::max<long>(0, FONTMAXBOUNDS(font, rightSideBearing));
    const long top = y - std::max<long>(FONTASCENT(font), FONTMAXBOUNDS(font, ascent));
    const long bottom = y + std::max<long>(FONTDESCENT(font), FONTMAXBOUNDS(font, descent));
    holdRect(area, screen, d, left, top, right, bottom);
}

// Glyphs from their own metrics, along the pen's path, and the font's rows
// where the GC has a font (image glyphs fill them).
void holdGlyphs(HookRegion& area, ScreenPtr screen, DrawablePtr d, GCPtr gc, int x, int y, unsigned nglyph,
                CharInfoPtr* ppci) {
    if (nglyph == 0 || !ppci) return;
    long pen = x, left = x, right = x;
    long top = gc->font ? y - FONTASCENT(gc->font) : y, bottom = gc->font ? y + FONTDESCENT(gc->font) : y;
    for (unsigned i = 0; i < nglyph; ++i) {
        if (!ppci[i]) continue;
        const xCharInfo& m = ppci[i]->metrics;
        left = std::min({left, pen, pen + m.leftSideBearing});
        right = std::max({right, pen, pen + m.rightSideBearing});
        top = std::min<long>(top, y - m.ascent);
        bottom = std::max<long>(bottom, y + m.descent);
        pen += m.characterWidth;
    }
    holdRect(area, screen, d, std::min(left, pen), top, std::max(right, pen), bottom);
}

}  // namespace

extern "C" {

void ravixCloneFillSpans(DrawablePtr pDrawable, GCPtr pGC, int n, DDXPointPtr pts, int* widths, int sorted) {
    watchDrawing(
        pDrawable, pGC,
        [&](HookRegion& area, ScreenPtr screen) { holdSpans(area, screen, pDrawable, pGC, n, pts, widths); },
        [&] { (*pGC->ops->FillSpans)(pDrawable, pGC, n, pts, widths, sorted); });
}

void ravixCloneSetSpans(DrawablePtr pDrawable, GCPtr pGC, char* src, DDXPointPtr pts, int* widths, int n, int sorted) {
    watchDrawing(
        pDrawable, pGC,
        [&](HookRegion& area, ScreenPtr screen) { holdSpans(area, screen, pDrawable, pGC, n, pts, widths); },
        [&] { (*pGC->ops->SetSpans)(pDrawable, pGC, src, pts, widths, n, sorted); });
}

// Every destination pixel of the copied rectangle is set from one plane of
// the source, wherever the source is.
RegionPtr ravixCloneCopyPlane(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy, int w, int h, int dstx,
                              int dsty, unsigned long plane) {
    return watchDrawing(
        pDst, pGC,
        [&](HookRegion& area, ScreenPtr screen) {
            holdRect(area, screen, pDst, dstx, dsty, long(dstx) + w, long(dsty) + h);
        },
        [&] { return (*pGC->ops->CopyPlane)(pSrc, pDst, pGC, srcx, srcy, w, h, dstx, dsty, plane); });
}

void ravixClonePolylines(DrawablePtr pDrawable, GCPtr pGC, int mode, int npt, DDXPointPtr pts) {
    watchDrawing(
        pDrawable, pGC,
        [&](HookRegion& area, ScreenPtr screen) {
            if (npt <= 0) return;
            const PointBounds b = boundsOf(mode, npt, pts);
            const long reach = ravix::lineReach(pGC, npt > 2);
            holdRect(area, screen, pDrawable, b.minX - reach, b.minY - reach, b.maxX + 1 + reach, b.maxY + 1 + reach);
        },
        [&] { (*pGC->ops->Polylines)(pDrawable, pGC, mode, npt, pts); });
}

void ravixClonePolyArc(DrawablePtr pDrawable, GCPtr pGC, int narcs, xArc* arcs) {
    watchDrawing(
        pDrawable, pGC,
        [&](HookRegion& area, ScreenPtr screen) {
            holdArcs(area, screen, pDrawable, narcs, arcs, ravix::lineReach(pGC, narcs > 1));
        },
        [&] { (*pGC->ops->PolyArc)(pDrawable, pGC, narcs, arcs); });
}

void ravixCloneFillPolygon(DrawablePtr pDrawable, GCPtr pGC, int shape, int mode, int count, DDXPointPtr pts) {
    watchDrawing(
        pDrawable, pGC,
        [&](HookRegion& area, ScreenPtr screen) {
            if (count <= 0) return;
            const PointBounds b = boundsOf(mode, count, pts);
            holdRect(area, screen, pDrawable, b.minX, b.minY, b.maxX + 1, b.maxY + 1);
        },
        [&] { (*pGC->ops->FillPolygon)(pDrawable, pGC, shape, mode, count, pts); });
}

void ravixClonePolyFillArc(DrawablePtr pDrawable, GCPtr pGC, int narcs, xArc* arcs) {
    watchDrawing(
        pDrawable, pGC, [&](HookRegion& area, ScreenPtr screen) { holdArcs(area, screen, pDrawable, narcs, arcs, 0); },
        [&] { (*pGC->ops->PolyFillArc)(pDrawable, pGC, narcs, arcs); });
}

int ravixClonePolyText8(DrawablePtr pDrawable, GCPtr pGC, int x, int y, int count, char* chars) {
    return watchDrawing(
        pDrawable, pGC,
        [&](HookRegion& area, ScreenPtr screen) { holdText(area, screen, pDrawable, pGC, x, y, count); },
        [&] { return (*pGC->ops->PolyText8)(pDrawable, pGC, x, y, count, chars); });
}

int ravixClonePolyText16(DrawablePtr pDrawable, GCPtr pGC, int x, int y, int count, unsigned short* chars) {
    return watchDrawing(
        pDrawable, pGC,
        [&](HookRegion& area, ScreenPtr screen) { holdText(area, screen, pDrawable, pGC, x, y, count); },
        [&] { return (*pGC->ops->PolyText16)(pDrawable, pGC, x, y, count, chars); });
}

void ravixCloneImageText8(DrawablePtr pDrawable, GCPtr pGC, int x, int y, int count, char* chars) {
    watchDrawing(
        pDrawable, pGC,
        [&](HookRegion& area, ScreenPtr screen) { holdText(area, screen, pDrawable, pGC, x, y, count); },
        [&] { (*pGC->ops->ImageText8)(pDrawable, pGC, x, y, count, chars); });
}

void ravixCloneImageText16(DrawablePtr pDrawable, GCPtr pGC, int x, int y, int count, unsigned short* chars) {
    watchDrawing(
        pDrawable, pGC,
        [&](HookRegion& area, ScreenPtr screen) { holdText(area, screen, pDrawable, pGC, x, y, count); },
        [&] { (*pGC->ops->ImageText16)(pDrawable, pGC, x, y, count, chars); });
}

void ravixCloneImageGlyphBlt(DrawablePtr pDrawable, GCPtr pGC, int x, int y, unsigned int nglyph, CharInfoPtr* ppci,
                             pointer glyphBase) {
    watchDrawing(
        pDrawable, pGC,
        [&](HookRegion& area, ScreenPtr screen) { holdGlyphs(area, screen, pDrawable, pGC, x, y, nglyph, ppci); },
        [&] { (*pGC->ops->ImageGlyphBlt)(pDrawable, pGC, x, y, nglyph, ppci, glyphBase); });
}

void ravixClonePolyGlyphBlt(DrawablePtr pDrawable, GCPtr pGC, int x, int y, unsigned int nglyph, CharInfoPtr* ppci,
                            pointer glyphBase) {
    watchDrawing(
        pDrawable, pGC,
        [&](HookRegion& area, ScreenPtr screen) { holdGlyphs(area, screen, pDrawable, pGC, x, y, nglyph, ppci); },
        [&] { (*pGC->ops->PolyGlyphBlt)(pDrawable, pGC, x, y, nglyph, ppci, glyphBase); });
}

// The bitmap's w x h pixels at (x, y) of the drawable.
void ravixClonePushPixels(GCPtr pGC, PixmapPtr pBitmap, DrawablePtr pDrawable, int w, int h, int x, int y) {
    watchDrawing(
        pDrawable, pGC,
        [&](HookRegion& area, ScreenPtr screen) { holdRect(area, screen, pDrawable, x, y, long(x) + w, long(y) + h); },
        [&] { (*pGC->ops->PushPixels)(pGC, pBitmap, pDrawable, w, h, x, y); });
}

}  // extern "C"
