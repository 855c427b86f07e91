// SPDX-License-Identifier: MIT
// The drawing hooks' holder of one X server region.
#include "region/RegionHelper.h"

namespace {

// A box with no width or height, inverted boxes included, holds no pixels:
// it becomes the X server's shared empty region.
void holdBox(RegionHelper* h, BoxPtr box) {
    h->reg = &h->regionRec;
    if (box && box->x2 > box->x1 && box->y2 > box->y1) {
        h->regionRec.extents = *box;
        h->regionRec.data = nullptr;
    } else {
        h->regionRec.extents = miEmptyBox;
        h->regionRec.data = &miEmptyData;
    }
}

}  // namespace

extern "C" {

void initBox(RegionHelper* h, ScreenPtr screen, BoxPtr box, int /*sizeHint*/) {
    h->pScreen = screen;
    holdBox(h, box);
}

void initCopy(RegionHelper* h, ScreenPtr screen, RegionPtr region) {
    h->pScreen = screen;
    holdBox(h, nullptr);
    miRegionCopy(h->reg, region);
}

void initRects(RegionHelper* h, ScreenPtr screen, int nrects, xRectangle* rects) {
    h->pScreen = screen;
    h->reg = miRectsToRegion(nrects, rects, CT_NONE);
}

void initScreen(RegionHelper* h, ScreenPtr screen) {
    h->pScreen = screen;
    h->reg = nullptr;
}

void setBox(RegionHelper* h, BoxPtr box) { holdBox(h, box); }

void RegionHelperInit(RegionHelper* h) {
    h->initBox = initBox;
    h->initCopy = initCopy;
    h->initRects = initRects;
    h->initScreen = initScreen;
    h->setBox = setBox;
}

void RegionHelperFree(RegionHelper* h) {
    if (h->reg == &h->regionRec) {
        // A data block of size 0 is the shared miEmptyData, never freed.
        if (h->regionRec.data && h->regionRec.data->size) {
            Xfree(h->regionRec.data);
            h->regionRec.data = nullptr;
        }
    } else if (h->reg) {
        miRegionDestroy(h->reg);
    }
    h->reg = nullptr;
}

}  // extern "C"
