// SPDX-License-Identifier: MIT
// The X server's MI region functions. pixman's 16-bit regions are laid out
// exactly like X server regions, so every call is handed to pixman.
#include <pixman.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "xsrv.h"

// Creates, combines and frees X server regions by casting their pointers to pixman's types, which
// is why a layout difference must stop the build here. Set operations and translation go to
// pixman, while initialising, emptying and releasing are written out, and both sides work on the
// same records. Null data means the region is the one rectangle in extents, data of size 0 is a
// shared static that must not be freed, and other data is a heap block the region owns.
static_assert(sizeof(BoxRec) == sizeof(pixman_box16_t), "box layout");
static_assert(sizeof(RegionRec) == sizeof(pixman_region16_t), "region layout");
static_assert(sizeof(RegDataRec) == sizeof(pixman_region16_data_t), "region data layout");
static_assert(offsetof(RegionRec, data) == offsetof(pixman_region16_t, data), "region layout");

namespace {
pixman_region16_t* px(RegionPtr r) { return reinterpret_cast<pixman_region16_t*>(r); }
pixman_box16_t* px(BoxPtr b) { return reinterpret_cast<pixman_box16_t*>(b); }
short clamp16(long v) { return static_cast<short>(v < SHRT_MIN ? SHRT_MIN : v > SHRT_MAX ? SHRT_MAX : v); }
}  // namespace

extern "C" {

BoxRec miEmptyBox = {0, 0, 0, 0};
RegDataRec miEmptyData = {0, 0};
RegDataRec miBrokenData = {0, 0};

void miRegionInit(RegionPtr pReg, BoxPtr rect, int size) {
    if (rect) {
        pReg->extents = *rect;
        pReg->data = nullptr;
        return;
    }
    pReg->extents = miEmptyBox;
    if (size > 1) {
        // Plain malloc, because pixman may later reallocate or free this block itself. The boxes
        // follow the header in the same block. If the allocation fails, the region still ends up
        // valid and empty, just without reserved room.
        pReg->data = static_cast<RegDataPtr>(malloc(sizeof(RegDataRec) + size * sizeof(BoxRec)));
        if (pReg->data) {
            pReg->data->size = size;
            pReg->data->numRects = 0;
            return;
        }
    }
    pReg->data = &miEmptyData;
}

RegionPtr miRegionCreate(BoxPtr rect, int size) {
    RegionPtr r = static_cast<RegionPtr>(Xalloc(sizeof(RegionRec)));
    if (r) miRegionInit(r, rect, size);
    return r;
}

void miRegionUninit(RegionPtr pReg) {
    if (pReg->data && pReg->data->size) free(pReg->data);
    // Null data on its own would read as one rectangle with the old extents, so a region that
    // stays in use needs new contents, as miRegionEmpty gives it.
    pReg->data = nullptr;
}

void miRegionDestroy(RegionPtr pReg) {
    if (!pReg) return;
    miRegionUninit(pReg);
    Xfree(pReg);
}

Bool miRegionCopy(RegionPtr dst, RegionPtr src) { return pixman_region_copy(px(dst), px(src)); }

Bool miIntersect(RegionPtr newReg, RegionPtr reg1, RegionPtr reg2) {
    return pixman_region_intersect(px(newReg), px(reg1), px(reg2));
}

Bool miUnion(RegionPtr newReg, RegionPtr reg1, RegionPtr reg2) {
    return pixman_region_union(px(newReg), px(reg1), px(reg2));
}

Bool miSubtract(RegionPtr regD, RegionPtr regM, RegionPtr regS) {
    return pixman_region_subtract(px(regD), px(regM), px(regS));
}

void miTranslateRegion(RegionPtr pReg, int x, int y) { pixman_region_translate(px(pReg), x, y); }

RegionPtr miRectsToRegion(int nrects, xRectangle* prect, int /*ctype*/) {
    std::vector<pixman_box16_t> boxes;
    boxes.reserve(nrects > 0 ? static_cast<size_t>(nrects) : 0);
    for (int i = 0; i < nrects; ++i) {
        const xRectangle& r = prect[i];
        if (r.width == 0 || r.height == 0) continue;
        pixman_box16_t b;
        b.x1 = r.x;
        b.y1 = r.y;
        // The sum is taken as long and clamped: x 32000 with width 1000 ends at 32767 instead of
        // wrapping to a negative edge.
        b.x2 = clamp16(long(r.x) + r.width);
        b.y2 = clamp16(long(r.y) + r.height);
        // Clamping can leave nothing: at x 32767 any width gives x2 equal to x1, and the box is
        // dropped.
        if (b.x2 > b.x1 && b.y2 > b.y1) boxes.push_back(b);
    }
    RegionPtr r = static_cast<RegionPtr>(Xalloc(sizeof(RegionRec)));
    if (!r) return nullptr;
    // The boxes may overlap and come in any order, as pixman sorts and merges them; this is why
    // the ordering hint is ignored. No boxes at all gives an empty region, not null.
    if (!pixman_region_init_rects(px(r), boxes.data(), static_cast<int>(boxes.size()))) {
        Xfree(r);
        return nullptr;
    }
    return r;
}

Bool miRegionNotEmpty(RegionPtr pReg) { return pixman_region_not_empty(px(pReg)); }

void miRegionEmpty(RegionPtr pReg) {
    miRegionUninit(pReg);
    pReg->extents = miEmptyBox;
    pReg->data = &miEmptyData;
}

void miRegionReset(RegionPtr pReg, BoxPtr pBox) { pixman_region_reset(px(pReg), px(pBox)); }

BoxPtr miRegionExtents(RegionPtr pReg) { return &pReg->extents; }

int miRegionNumRects(RegionPtr pReg) { return REGION_NUM_RECTS(pReg); }

}  // extern "C"
