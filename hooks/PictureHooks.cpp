// SPDX-License-Identifier: MIT
// The Render wrappers: compositing, glyph drawing and (where the picture
// screen draws them itself) trapezoids and triangles onto a window are
// reported as changed after they have drawn, as far as they reach on the
// screen; onto pixmaps nothing is.
#include <algorithm>
#include <cstdint>

#include "hooks/HookRegion.h"
#include "hooks/ScreenHooks.h"
#include "hooks/Unwrapped.h"

namespace {

PictureScreenPtr pictureScreenOf(ScreenPtr screen) {
    return static_cast<PictureScreenPtr>(dixLookupPrivate(&screen->devPrivates, PictureScreenPrivateKey));
}

// The destination's drawable when it is a window.
DrawablePtr windowOf(PicturePtr picture) {
    DrawablePtr d = picture->pDrawable;
    return d && d->type == DRAWABLE_WINDOW ? d : nullptr;
}

// Drawing reaches no further than the screen: a window partly past an
// edge is drawn, and reported, on its part on the screen.
void reportBox(ScreenPtr screen, long x1, long y1, long x2, long y2) {
    BoxRec box = boxBetween(std::max(x1, 0L), std::max(y1, 0L), std::min<long>(x2, screen->width),
                            std::min<long>(y2, screen->height));
    if (box.x1 >= box.x2 || box.y1 >= box.y2) return;
    HookRegion area(screen);
    area.initBox(screen, &box);
    reportChanged(area);
}

#if RVX_PICTURE_HAS_TRAPEZOIDS
// Render's 16.16 fixed-point coordinates, gathered into the whole pixels
// they touch: from the floor of the least to the ceiling of the greatest.
class FixedBounds {
public:
    void add(int32_t x, int32_t y) {
        minX_ = std::min<int64_t>(minX_, x);
        maxX_ = std::max<int64_t>(maxX_, x);
        minY_ = std::min<int64_t>(minY_, y);
        maxY_ = std::max<int64_t>(maxY_, y);
    }
    bool empty() const { return minX_ > maxX_; }
    // Reported on the drawable at (dx, dy) of the screen.
    void report(ScreenPtr screen, long dx, long dy) const {
        if (empty()) return;
        reportBox(screen, dx + floorPixel(minX_), dy + floorPixel(minY_), dx + ceilPixel(maxX_), dy + ceilPixel(maxY_));
    }

private:
    static long floorPixel(int64_t v) { return long(v >> 16); }
    static long ceilPixel(int64_t v) { return long((v + 0xFFFF) >> 16); }
    int64_t minX_ = INT64_MAX, maxX_ = INT64_MIN, minY_ = INT64_MAX, maxY_ = INT64_MIN;
};

// Where a trapezoid's edge line crosses the height y; a horizontal line
// (no height) gives both of its ends.
void addLineAt(FixedBounds& b, const xLineFixed& line, int32_t y) {
    const int64_t dy = int64_t(line.p2.y) - line.p1.y;
    if (dy == 0) {
        b.add(line.p1.x, y);
        b.add(line.p2.x, y);
        return;
    }
    const int64_t x = line.p1.x + (int64_t(y) - line.p1.y) * (int64_t(line.p2.x) - line.p1.x) / dy;
    b.add(int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)), y);
}

// A trapezoid lies between its top and bottom and between its two edge
// lines, which are straight: its corners are where they cross top and
// bottom. One with its bottom above its top draws nothing.
void addTrapezoid(FixedBounds& b, const xTrapezoid& t) {
    if (t.bottom <= t.top) return;
    for (int32_t y : {t.top, t.bottom}) {
        addLineAt(b, t.left, y);
        addLineAt(b, t.right, y);
    }
}

void addTriangle(FixedBounds& b, const xTriangle& t) {
    for (const xPointFixed& p : {t.p1, t.p2, t.p3}) b.add(p.x, p.y);
}

// xTrap: two horizontal spans, the top one and the bottom one.
void addTrap(FixedBounds& b, const xTrap& t) {
    for (const xSpanFix& s : {t.top, t.bot}) {
        b.add(s.l, s.y);
        b.add(s.r, s.y);
    }
}

template <typename Item, typename Add>
void reportItems(PicturePtr picture, long xOff, long yOff, int n, const Item* items, Add add) {
    DrawablePtr d = windowOf(picture);
    if (!d || n <= 0 || !items) return;
    FixedBounds bounds;
    for (int i = 0; i < n; ++i) add(bounds, items[i]);
    bounds.report(d->pScreen, d->x + xOff, d->y + yOff);
}

// Calls the picture screen's member that the record's `saved` replaced,
// then reports the items it drew onto the destination.
template <typename Proc, typename Item, typename Add>
void drawItems(Proc PictureScreenRec::*member, Proc RavixCloneScreenRec::*saved, CARD8 op, PicturePtr pSrc,
               PicturePtr pDst, PictFormatPtr maskFormat, INT16 xSrc, INT16 ySrc, int n, Item* items, Add add) {
    ScreenPtr screen = pDst->pDrawable->pScreen;
    PictureScreenPtr picture = pictureScreenOf(screen);
    Unwrapped restore(picture->*member, ravixCloneScreenRecOf(screen)->*saved);
    (*(picture->*member))(op, pSrc, pDst, maskFormat, xSrc, ySrc, n, items);
    reportItems(pDst, 0, 0, n, items, add);
}

template <typename Proc, typename Item, typename Add>
void addItems(Proc PictureScreenRec::*member, Proc RavixCloneScreenRec::*saved, PicturePtr pPicture, INT16 xOff,
              INT16 yOff, int n, Item* items, Add add) {
    ScreenPtr screen = pPicture->pDrawable->pScreen;
    PictureScreenPtr picture = pictureScreenOf(screen);
    Unwrapped restore(picture->*member, ravixCloneScreenRecOf(screen)->*saved);
    (*(picture->*member))(pPicture, xOff, yOff, n, items);
    reportItems(pPicture, xOff, yOff, n, items, add);
}
#endif

}  // namespace

extern "C" {

// The destination rectangle.
void ravixCloneComposite(CARD8 op, PicturePtr pSrc, PicturePtr pMask, PicturePtr pDst, INT16 xSrc, INT16 ySrc,
                         INT16 xMask, INT16 yMask, INT16 xDst, INT16 yDst, CARD16 width, CARD16 height) {
    ScreenPtr screen = pDst->pDrawable->pScreen;
    PictureScreenPtr picture = pictureScreenOf(screen);
    Unwrapped restore(picture->Composite, ravixCloneScreenRecOf(screen)->Composite);
    (*picture->Composite)(op, pSrc, pMask, pDst, xSrc, ySrc, xMask, yMask, xDst, yDst, width, height);
    if (DrawablePtr d = windowOf(pDst)) {
        const long x = long(d->x) + xDst, y = long(d->y) + yDst;
        reportBox(screen, x, y, x + width, y + height);
    }
}

// Each glyph on its own. The pen starts at the destination's origin (the
// source position only says where the source picture is read) and moves by
// each list's offset, then by each glyph's advance; a glyph's picture lies
// up and left of the pen by its origin.
void ravixCloneGlyphs(CARD8 op, PicturePtr pSrc, PicturePtr pDst, PictFormatPtr maskFormat, INT16 xSrc, INT16 ySrc,
                      int nlist, GlyphListPtr lists, GlyphPtr* glyphs) {
    ScreenPtr screen = pDst->pDrawable->pScreen;
    PictureScreenPtr picture = pictureScreenOf(screen);
    Unwrapped restore(picture->Glyphs, ravixCloneScreenRecOf(screen)->Glyphs);
    (*picture->Glyphs)(op, pSrc, pDst, maskFormat, xSrc, ySrc, nlist, lists, glyphs);
    DrawablePtr d = windowOf(pDst);
    if (!d || nlist == 0) return;
    long penX = 0, penY = 0;
    for (int l = 0; l < nlist; ++l) {
        penX += lists[l].xOff;
        penY += lists[l].yOff;
        for (int g = 0; g < lists[l].len; ++g) {
            GlyphPtr glyph = *glyphs++;
            if (!glyph) continue;
            const xGlyphInfo& info = glyph->info;
            const long left = penX - info.x + d->x, top = penY - info.y + d->y;
            reportBox(screen, left, top, left + info.width, top + info.height);
            penX += info.xOff;
            penY += info.yOff;
        }
    }
}

#if RVX_PICTURE_HAS_TRAPEZOIDS
// Trapezoids and triangles are drawn by the picture screen itself here,
// not through Composite: each call reports the bounds of what it was given
// (triangle strips and fans arrive as triangles). Coordinates are those of
// the destination picture; added traps and triangles move by (xOff, yOff).
void ravixCloneTrapezoids(CARD8 op, PicturePtr pSrc, PicturePtr pDst, PictFormatPtr maskFormat, INT16 xSrc, INT16 ySrc,
                          int ntrap, xTrapezoid* traps) {
    drawItems(&PictureScreenRec::Trapezoids, &RavixCloneScreenRec::Trapezoids, op, pSrc, pDst, maskFormat, xSrc, ySrc,
              ntrap, traps, addTrapezoid);
}

void ravixCloneTriangles(CARD8 op, PicturePtr pSrc, PicturePtr pDst, PictFormatPtr maskFormat, INT16 xSrc, INT16 ySrc,
                         int ntri, xTriangle* tris) {
    drawItems(&PictureScreenRec::Triangles, &RavixCloneScreenRec::Triangles, op, pSrc, pDst, maskFormat, xSrc, ySrc,
              ntri, tris, addTriangle);
}

void ravixCloneAddTraps(PicturePtr pPicture, INT16 xOff, INT16 yOff, int ntrap, xTrap* traps) {
    addItems(&PictureScreenRec::AddTraps, &RavixCloneScreenRec::AddTraps, pPicture, xOff, yOff, ntrap, traps, addTrap);
}

void ravixCloneAddTriangles(PicturePtr pPicture, INT16 xOff, INT16 yOff, int ntri, xTriangle* tris) {
    addItems(&PictureScreenRec::AddTriangles, &RavixCloneScreenRec::AddTriangles, pPicture, xOff, yOff, ntri, tris,
             addTriangle);
}
#endif

}  // extern "C"
