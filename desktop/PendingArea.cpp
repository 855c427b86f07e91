// SPDX-License-Identifier: MIT
#include "desktop/PendingArea.h"

#include <cstdint>

namespace ravix {
namespace {

// Boxes held and boxes added have pixels, so the bounds of two are their
// outer edges (region/Region.h). Plain arithmetic: this runs once per report.
bool meet(const Rect& a, const Rect& b) { return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2; }

uint64_t areaOf(const Rect& r) { return uint64_t(int64_t{r.x2} - r.x1) * uint64_t(int64_t{r.y2} - r.y1); }

uint64_t growth(const Rect& box, const Rect& r) { return areaOf(outerEdges(box, r)) - areaOf(box); }

}  // namespace

void PendingArea::add(const Rect& r) {
    if (r.x1 >= r.x2 || r.y1 >= r.y2) return;
    for (int i = 0; i < count_; ++i) {
        if (meet(boxes_[i], r)) {
            boxes_[i] = outerEdges(boxes_[i], r);
            return;
        }
    }
    if (count_ < kBoxes) {
        boxes_[count_++] = r;
        return;
    }
    int best = 0;
    for (int i = 1; i < count_; ++i)
        if (growth(boxes_[i], r) < growth(boxes_[best], r)) best = i;
    boxes_[best] = outerEdges(boxes_[best], r);
}

void PendingArea::moveInto(Region* region) {
    for (int i = 0; i < count_; ++i) {
        Region box;
        RegionInitA(&box, boxes_[i].x1, boxes_[i].y1, boxes_[i].x2, boxes_[i].y2);
        const ScopedRegion owned(box);
        region->includeRegion(region, owned.get());
    }
    count_ = 0;
}

}  // namespace ravix
