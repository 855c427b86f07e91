// SPDX-License-Identifier: MIT
#include "desktop/PendingArea.h"

#include <cstdint>

namespace ravix {
namespace {

bool meet(const Rect& a, const Rect& b) { return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2; }

uint64_t growth(const Rect& box, const Rect& r) { return uint64_t(area(union_boundary(box, r))) - area(box); }

}  // namespace

void PendingArea::add(Rect r) {
    if (rect_is_empty(r)) return;
    for (int i = 0; i < count_; ++i) {
        if (meet(boxes_[i], r)) {
            boxes_[i] = union_boundary(boxes_[i], r);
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
    boxes_[best] = union_boundary(boxes_[best], r);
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
