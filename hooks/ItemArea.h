// SPDX-License-Identifier: MIT
// The area of a drawing request made of items (rectangles, segments, arcs,
// spans): five items or fewer give their rectangles one by one, six or more
// one bounding box, so long lists keep the reported region small.
#pragma once
#include <algorithm>
#include <array>

#include "hooks/HookRegion.h"

constexpr int kItemLimit = 5;

// The smallest box holding every rectangle added.
class BoundingBox {
public:
    void add(const xRectangle& r) {
        const long x2 = long(r.x) + r.width, y2 = long(r.y) + r.height;
        if (!any_) {
            x1_ = r.x, y1_ = r.y, x2_ = x2, y2_ = y2;
            any_ = true;
            return;
        }
        x1_ = std::min<long>(x1_, r.x);
        y1_ = std::min<long>(y1_, r.y);
        x2_ = std::max(x2_, x2);
        y2_ = std::max(y2_, y2);
    }
    // Null while nothing was added: an empty area.
    BoxPtr box() {
        if (!any_) return nullptr;
        box_ = boxBetween(x1_, y1_, x2_, y2_);
        return &box_;
    }

private:
    long x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    BoxRec box_{};
    bool any_ = false;
};

// Builds in `area` the region of `count` items; parts(i, add) hands the
// rectangles of item i to add, at most PartsPerItem of them.
template <int PartsPerItem, typename Parts>
void buildItemArea(HookRegion& area, ScreenPtr screen, int count, Parts parts) {
    if (count <= kItemLimit) {
        std::array<xRectangle, kItemLimit * PartsPerItem> rects{};
        size_t n = 0;
        for (int i = 0; i < count; ++i)
            parts(i, [&](const xRectangle& r) {
                if (n < rects.size()) rects[n++] = r;
            });
        area.initRects(screen, static_cast<int>(n), rects.data());
        return;
    }
    BoundingBox bounds;
    for (int i = 0; i < count; ++i) parts(i, [&](const xRectangle& r) { bounds.add(r); });
    area.initBox(screen, bounds.box());
}
