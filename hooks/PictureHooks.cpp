// SPDX-License-Identifier: MIT
// The Render wrappers: compositing and glyph drawing onto a window are
// reported as changed after they have drawn; onto pixmaps nothing is.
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

void reportBox(ScreenPtr screen, BoxRec box) {
    HookRegion area;
    area.initBox(screen, &box);
    reportChanged(screen, area);
}

}  // namespace

extern "C" {

// The destination rectangle, unclipped.
void ravixCloneComposite(CARD8 op, PicturePtr pSrc, PicturePtr pMask, PicturePtr pDst, INT16 xSrc, INT16 ySrc,
                         INT16 xMask, INT16 yMask, INT16 xDst, INT16 yDst, CARD16 width, CARD16 height) {
    ScreenPtr screen = pDst->pDrawable->pScreen;
    PictureScreenPtr picture = pictureScreenOf(screen);
    Unwrapped restore(picture->Composite, ravixCloneScreenRecOf(screen)->Composite);
    (*picture->Composite)(op, pSrc, pMask, pDst, xSrc, ySrc, xMask, yMask, xDst, yDst, width, height);
    if (DrawablePtr d = windowOf(pDst)) {
        const long x = long(d->x) + xDst, y = long(d->y) + yDst;
        reportBox(screen, boxBetween(x, y, x + width, y + height));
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
            reportBox(screen, boxBetween(left, top, left + info.width, top + info.height));
            penX += info.xOff;
            penY += info.yOff;
        }
    }
}

}  // extern "C"
