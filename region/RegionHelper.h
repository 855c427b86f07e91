// SPDX-License-Identifier: MIT
// A short-lived holder of one X server region, built, used and released
// within one drawing hook.
#pragma once
#include "region/Region.h"
#include "xsrv.h"

static_assert(sizeof(RegionBox) == sizeof(BoxRec), "RegionBox must have the X server box layout");
static_assert(offsetof(RegionBox, x1) == offsetof(BoxRec, x1) && offsetof(RegionBox, y1) == offsetof(BoxRec, y1) &&
                  offsetof(RegionBox, x2) == offsetof(BoxRec, x2) && offsetof(RegionBox, y2) == offsetof(BoxRec, y2),
              "RegionBox must have the X server box field order");

struct RegionHelper {
    ScreenPtr pScreen;
    RegionRec regionRec;
    RegionPtr reg;  // regionRec, a region made by initRects, or null
    void (*initBox)(RegionHelper* self, ScreenPtr screen, BoxPtr box, int sizeHint);
    void (*initCopy)(RegionHelper* self, ScreenPtr screen, RegionPtr region);
    void (*initRects)(RegionHelper* self, ScreenPtr screen, int nrects, xRectangle* rects);
    void (*initScreen)(RegionHelper* self, ScreenPtr screen);
    void (*setBox)(RegionHelper* self, BoxPtr box);
};

extern "C" {
void RegionHelperInit(RegionHelper* helper);
void RegionHelperFree(RegionHelper* helper);
}

// Loads a Region with an X server region: its extents and its box list (the
// data boxes, or the extents alone when the region has no data block).
inline void RegionSetFromServer(Region* r, const RegionRec* server) {
    const BoxRec* boxes = server->data ? reinterpret_cast<const BoxRec*>(server->data + 1) : &server->extents;
    const int n = server->data ? static_cast<int>(server->data->numRects) : 1;
    // setBoxes copies box by box with memcpy, so the layout-identical
    // records are never read through the other type.
    r->setBoxes(r, reinterpret_cast<const RegionBox*>(&server->extents), n, reinterpret_cast<const RegionBox*>(boxes));
}
