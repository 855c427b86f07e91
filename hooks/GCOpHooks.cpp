// SPDX-License-Identifier: MIT
// The hooks' GC operations table, and the operations whose reported area
// follows from their arguments exactly: images, area copies, points,
// segments, rectangle outlines and filled rectangles. Each wrapper builds
// its area before drawing (the drawing may change the arguments), clips it
// to where the GC can draw, draws through the GC's own ops and reports
// (WatchedOp.h). Areas keep to the server's 16-bit coordinate range
// (HookRegion.h).
#include <algorithm>

#include "hooks/GCHooks.h"
#include "hooks/GCUnwrappers.h"
#include "hooks/ItemArea.h"
#include "hooks/LineReach.h"
#include "hooks/WatchedOp.h"
#include "log/RepeatingLine.h"

namespace {

// Lines widen the area by half their width, rounded down.
int halfWidth(GCPtr gc) { return gc->lineWidth / 2; }

// The rectangle of width w and height h at (x, y).
xRectangle rectAt(long x, long y, long w, long h) { return rectBetween(x, y, x + w, y + h); }

constexpr GCOps makeOps() {
    GCOps o{};
    o.FillSpans = ravixCloneFillSpans;
    o.SetSpans = ravixCloneSetSpans;
    o.PutImage = ravixClonePutImage;
    o.CopyArea = ravixCloneCopyArea;
    o.CopyPlane = ravixCloneCopyPlane;
    o.PolyPoint = ravixClonePolyPoint;
    o.Polylines = ravixClonePolylines;
    o.PolySegment = ravixClonePolySegment;
    o.PolyRectangle = ravixClonePolyRectangle;
    o.PolyArc = ravixClonePolyArc;
    o.FillPolygon = ravixCloneFillPolygon;
    o.PolyFillRect = ravixClonePolyFillRect;
    o.PolyFillArc = ravixClonePolyFillArc;
    o.PolyText8 = ravixClonePolyText8;
    o.PolyText16 = ravixClonePolyText16;
    o.ImageText8 = ravixCloneImageText8;
    o.ImageText16 = ravixCloneImageText16;
    o.ImageGlyphBlt = ravixCloneImageGlyphBlt;
    o.PolyGlyphBlt = ravixClonePolyGlyphBlt;
    o.PushPixels = ravixClonePushPixels;
    return o;
}

}  // namespace

extern "C" {

GCOps ravixCloneGCOps = makeOps();

void ravixClonePutImage(DrawablePtr pDrawable, GCPtr pGC, int depth, int x, int y, int w, int h, int leftPad,
                        int format, char* pBits) {
    watchDrawing(
        pDrawable, pGC,
        [&](HookRegion& area, ScreenPtr screen) {
            const long left = long(pDrawable->x) + x, top = long(pDrawable->y) + y;
            BoxRec box = boxBetween(left, top, left + w, top + h);
            area.initBox(screen, &box);
        },
        [&] { (*pGC->ops->PutImage)(pDrawable, pGC, depth, x, y, w, h, leftPad, format, pBits); });
}

// Pixels copied from what is visible of a window on the same screen are
// reported as a copy; the rest of the destination (from a pixmap, another
// screen or a hidden part of the source) as changed pixels. Where the
// desktop takes boxes, the destination's box is reported as changed: the
// deferred update reads it from the screen whatever its source was.
RegionPtr ravixCloneCopyArea(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy, int w, int h, int dstx,
                             int dsty) {
    GCOpScope scope(pDst, pGC);
    ScreenPtr screen = scope.screen();
    const long toX = long(pDst->x) + dstx, toY = long(pDst->y) + dsty;
    const long fromX = long(pSrc->x) + srcx, fromY = long(pSrc->y) + srcy;
    const int deltaX = int(toX - fromX), deltaY = int(toY - fromY);

    HookRegion copied(screen);
    BoxRec box = boxBetween(toX, toY, toX + w, toY + h);
    copied.initBox(screen, &box);
    copied.clipTo(pGC);
    if (copied.boxOnly())
        return drawThenReport(copied,
                              [&] { return (*pGC->ops->CopyArea)(pSrc, pDst, pGC, srcx, srcy, w, h, dstx, dsty); });

    HookRegion source(screen);
    source.initScreen(screen);
    if (pSrc->type == DRAWABLE_WINDOW && pSrc->pScreen == pDst->pScreen) {
        BoxRec from = boxBetween(fromX, fromY, fromX + w, fromY + h);
        source.setBox(&from);
        source.clipTo(&reinterpret_cast<WindowPtr>(pSrc)->clipList);
        miTranslateRegion(source.reg(), deltaX, deltaY);
    }

    HookRegion changed(screen);
    changed.initBox(screen, nullptr);
    if (source.reg()) {
        miSubtract(changed.reg(), copied.reg(), source.reg());
        copied.clipTo(source.reg());
    } else {
        miRegionCopy(changed.reg(), copied.reg());
        miRegionEmpty(copied.reg());
    }

    RegionPtr exposed = (*pGC->ops->CopyArea)(pSrc, pDst, pGC, srcx, srcy, w, h, dstx, dsty);
    reportCopied(copied, deltaX, deltaY);
    reportChanged(changed);
    return exposed;
}

// The bounding box of the points, one pixel each; in CoordModePrevious
// every point is relative to the one before it.
void ravixClonePolyPoint(DrawablePtr pDrawable, GCPtr pGC, int mode, int npt, DDXPointPtr pts) {
    watchDrawing(
        pDrawable, pGC,
        [&](HookRegion& area, ScreenPtr screen) {
            RAVIX_LOG_REPEATING("%s\n", "ravixClonePolyPoint");
            if (npt <= 0) return;
            long x = pts[0].x, y = pts[0].y;
            long minX = x, minY = y, maxX = x, maxY = y;
            for (int i = 1; i < npt; ++i) {
                x = mode == CoordModePrevious ? x + pts[i].x : pts[i].x;
                y = mode == CoordModePrevious ? y + pts[i].y : pts[i].y;
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
            const long dx = pDrawable->x, dy = pDrawable->y;
            BoxRec box = boxBetween(dx + minX, dy + minY, dx + maxX + 1, dy + maxY + 1);
            area.initBox(screen, &box);
        },
        [&] { (*pGC->ops->PolyPoint)(pDrawable, pGC, mode, npt, pts); });
}

// Each segment widened by half the line width; a projecting cap of a
// diagonal segment reaches further, by the corner of its square (the
// lines' reach). A box area (long lists of short segments are common) is
// the ends' bounds widened once, by the furthest reach of any segment.
void ravixClonePolySegment(DrawablePtr pDrawable, GCPtr pGC, int nseg, xSegment* segs) {
    watchDrawing(
        pDrawable, pGC,
        [&](HookRegion& area, ScreenPtr screen) {
            if (nseg <= 0) return;
            const long dx = pDrawable->x, dy = pDrawable->y, hw = halfWidth(pGC);
            const long capReach = pGC->capStyle == CapProjecting ? std::max(hw, ravix::lineReach(pGC, false)) : hw;
            if (area.boxOnly()) {
                int minX = segs[0].x1, minY = segs[0].y1, maxX = minX, maxY = minY;
                bool diagonal = false;
                for (int i = 0; i < nseg; ++i) {
                    const xSegment& s = segs[i];
                    minX = std::min({minX, int(s.x1), int(s.x2)});
                    minY = std::min({minY, int(s.y1), int(s.y2)});
                    maxX = std::max({maxX, int(s.x1), int(s.x2)});
                    maxY = std::max({maxY, int(s.y1), int(s.y2)});
                    diagonal |= s.x1 != s.x2 && s.y1 != s.y2;
                }
                const long r = diagonal ? capReach : hw;
                BoxRec box = boxBetween(minX + dx - r, minY + dy - r, maxX + dx + r + 1, maxY + dy + r + 1);
                area.initBox(screen, &box);
                return;
            }
            buildItemArea<1>(area, screen, nseg, [&](int i, auto add) {
                const xSegment& s = segs[i];
                const long r = s.x1 != s.x2 && s.y1 != s.y2 ? capReach : hw;
                add(rectBetween(std::min(s.x1, s.x2) + dx - r, std::min(s.y1, s.y2) + dy - r,
                                std::max(s.x1, s.x2) + dx + r + 1, std::max(s.y1, s.y2) + dy + r + 1));
            });
        },
        [&] { (*pGC->ops->PolySegment)(pDrawable, pGC, nseg, segs); });
}

// Each outline as its four edges, each edge as wide as the line.
void ravixClonePolyRectangle(DrawablePtr pDrawable, GCPtr pGC, int nrects, xRectangle* rects) {
    watchDrawing(
        pDrawable, pGC,
        [&](HookRegion& area, ScreenPtr screen) {
            if (nrects <= 0) return;
            const long dx = pDrawable->x, dy = pDrawable->y, hw = halfWidth(pGC), e = 2 * hw + 1;
            buildItemArea<4>(area, screen, nrects, [&](int i, auto add) {
                const xRectangle& r = rects[i];
                const long X = r.x + dx, Y = r.y + dy;
                add(rectAt(X - hw, Y - hw, r.width + e, e));
                add(rectAt(X - hw, Y - hw, e, r.height + e));
                add(rectAt(X + r.width - hw, Y - hw, e, r.height + e));
                add(rectAt(X - hw, Y + r.height - hw, r.width + e, e));
            });
        },
        [&] { (*pGC->ops->PolyRectangle)(pDrawable, pGC, nrects, rects); });
}

void ravixClonePolyFillRect(DrawablePtr pDrawable, GCPtr pGC, int nrects, xRectangle* rects) {
    watchDrawing(
        pDrawable, pGC,
        [&](HookRegion& area, ScreenPtr screen) {
            if (nrects <= 0) return;
            const long dx = pDrawable->x, dy = pDrawable->y;
            buildItemArea<1>(area, screen, nrects, [&](int i, auto add) {
                add(rectAt(rects[i].x + dx, rects[i].y + dy, rects[i].width, rects[i].height));
            });
        },
        [&] { (*pGC->ops->PolyFillRect)(pDrawable, pGC, nrects, rects); });
}

}  // extern "C"
