// The hooks' GC operations table, and the operations whose reported area
// follows from their arguments exactly: images, area copies, points,
// segments, rectangle outlines and filled rectangles. Each wrapper builds
// its area before drawing (the drawing may change the arguments), clips it
// to where the GC can draw, draws through the GC's own ops and reports
// (WatchedOp.h). Coordinates are the server's 16-bit ones.
#include <algorithm>

#include "hooks/GCHooks.h"
#include "hooks/GCUnwrappers.h"
#include "hooks/ItemArea.h"
#include "hooks/WatchedOp.h"

namespace {

// Lines widen the area by half their width, rounded down.
int halfWidth(GCPtr gc) { return gc->lineWidth / 2; }

xRectangle rect16(int x, int y, int w, int h) {
    return xRectangle{static_cast<INT16>(x), static_cast<INT16>(y), static_cast<CARD16>(w), static_cast<CARD16>(h)};
}

// The rectangle between two pairs of edges.
xRectangle edges16(int left, int top, int right, int bottom) {
    return rect16(left, top, static_cast<short>(right) - static_cast<short>(left),
                  static_cast<short>(bottom) - static_cast<short>(top));
}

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
            const int dx = pDrawable->x, dy = pDrawable->y;
            BoxRec box = box16(dx + x, dy + y, dx + x + w, dy + y + h);
            area.initBox(screen, &box);
        },
        [&] { (*pGC->ops->PutImage)(pDrawable, pGC, depth, x, y, w, h, leftPad, format, pBits); });
}

// Pixels copied from what is visible of a window on the same screen are
// reported as a copy; the rest of the destination (from a pixmap, another
// screen or a hidden part of the source) as changed pixels.
RegionPtr ravixCloneCopyArea(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy, int w, int h,
                             int dstx, int dsty) {
    GCOpScope scope(pDst, pGC);
    ScreenPtr screen = scope.screen();
    const short toX = static_cast<short>(pDst->x + dstx), toY = static_cast<short>(pDst->y + dsty);
    const short fromX = static_cast<short>(pSrc->x + srcx), fromY = static_cast<short>(pSrc->y + srcy);
    const short deltaX = static_cast<short>(toX - fromX), deltaY = static_cast<short>(toY - fromY);

    HookRegion copied;
    BoxRec box = box16(toX, toY, toX + w, toY + h);
    copied.initBox(screen, &box);
    copied.clipTo(pGC);

    HookRegion source;
    source.initScreen(screen);
    if (pSrc->type == DRAWABLE_WINDOW && pSrc->pScreen == pDst->pScreen) {
        BoxRec from = box16(fromX, fromY, fromX + w, fromY + h);
        source.setBox(&from);
        source.clipTo(&reinterpret_cast<WindowPtr>(pSrc)->clipList);
        miTranslateRegion(source.reg(), deltaX, deltaY);
    }

    HookRegion changed;
    changed.initBox(screen, nullptr);
    if (source.reg()) {
        miSubtract(changed.reg(), copied.reg(), source.reg());
        copied.clipTo(source.reg());
    } else {
        miRegionCopy(changed.reg(), copied.reg());
        miRegionEmpty(copied.reg());
    }

    RegionPtr exposed = (*pGC->ops->CopyArea)(pSrc, pDst, pGC, srcx, srcy, w, h, dstx, dsty);
    reportCopied(screen, copied, deltaX, deltaY);
    reportChanged(screen, changed);
    return exposed;
}

// The bounding box of the points, one pixel each; in CoordModePrevious
// every point is relative to the one before it.
void ravixClonePolyPoint(DrawablePtr pDrawable, GCPtr pGC, int mode, int npt, DDXPointPtr pts) {
    watchDrawing(
        pDrawable, pGC,
        [&](HookRegion& area, ScreenPtr screen) {
            xf86Msg(X_ERROR, "%s\n", "ravixClonePolyPoint");
            if (npt <= 0) return;
            short x = pts[0].x, y = pts[0].y;
            short minX = x, minY = y, maxX = x, maxY = y;
            for (int i = 1; i < npt; ++i) {
                x = mode == CoordModePrevious ? static_cast<short>(x + pts[i].x) : pts[i].x;
                y = mode == CoordModePrevious ? static_cast<short>(y + pts[i].y) : pts[i].y;
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
            const int dx = pDrawable->x, dy = pDrawable->y;
            BoxRec box = box16(dx + minX, dy + minY, dx + maxX + 1, dy + maxY + 1);
            area.initBox(screen, &box);
        },
        [&] { (*pGC->ops->PolyPoint)(pDrawable, pGC, mode, npt, pts); });
}

void ravixClonePolySegment(DrawablePtr pDrawable, GCPtr pGC, int nseg, xSegment* segs) {
    watchDrawing(
        pDrawable, pGC,
        [&](HookRegion& area, ScreenPtr screen) {
            if (nseg <= 0) return;
            const int dx = pDrawable->x, dy = pDrawable->y, hw = halfWidth(pGC);
            buildItemArea<1>(area, screen, nseg, [&](int i, auto add) {
                const xSegment& s = segs[i];
                add(edges16(std::min(s.x1, s.x2) + dx - hw, std::min(s.y1, s.y2) + dy - hw,
                            std::max(s.x1, s.x2) + dx + hw + 1, std::max(s.y1, s.y2) + dy + hw + 1));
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
            const int dx = pDrawable->x, dy = pDrawable->y, hw = halfWidth(pGC), e = 2 * hw + 1;
            buildItemArea<4>(area, screen, nrects, [&](int i, auto add) {
                const xRectangle& r = rects[i];
                const int X = static_cast<short>(r.x + dx), Y = static_cast<short>(r.y + dy);
                add(rect16(X - hw, Y - hw, r.width + e, e));
                add(rect16(X - hw, Y - hw, e, r.height + e));
                add(rect16(X + r.width - hw, Y - hw, e, r.height + e));
                add(rect16(X - hw, Y + r.height - hw, r.width + e, e));
            });
        },
        [&] { (*pGC->ops->PolyRectangle)(pDrawable, pGC, nrects, rects); });
}

void ravixClonePolyFillRect(DrawablePtr pDrawable, GCPtr pGC, int nrects, xRectangle* rects) {
    watchDrawing(
        pDrawable, pGC,
        [&](HookRegion& area, ScreenPtr screen) {
            if (nrects <= 0) return;
            const int dx = pDrawable->x, dy = pDrawable->y;
            buildItemArea<1>(area, screen, nrects, [&](int i, auto add) {
                add(rect16(rects[i].x + dx, rects[i].y + dy, rects[i].width, rects[i].height));
            });
        },
        [&] { (*pGC->ops->PolyFillRect)(pDrawable, pGC, nrects, rects); });
}

}  // extern "C"
