// SPDX-License-Identifier: MIT
#include "painter.h"

#include "scoped_region.h"

namespace x15host {

// Spans and boxes are moved by the target's origin into memory coordinates, cut to the composite
// clip and passed on to fillBox or fillRegion, which also bound them to the memory. The clip
// pointer is borrowed from the GC, so it must stay valid while the Painter is used.
Painter::Painter(DrawablePtr drawable, GCPtr gc) : t_(pixelTarget(drawable)), clip_(gc->pCompositeClip) {}

void Painter::span(int x1, int x2, int y, uint32_t pixel) const {
    const int my = t_.originY + y;
    const int mx1 = t_.originX + x1, mx2 = t_.originX + x2;
    if (mx1 >= mx2 || my < 0 || my >= t_.height) return;
    if (!clip_) return fillBox(t_, mx1, my, mx2, my + 1, pixel);
    const BoxPtr boxes = REGION_RECTS(clip_);
    // The boxes are sorted by their top edge.
    for (int i = 0, n = REGION_NUM_RECTS(clip_); i < n && boxes[i].y1 <= my; ++i) {
        const BoxRec& b = boxes[i];
        if (my >= b.y2) continue;
        const int a = std::max<int>(mx1, b.x1), e = std::min<int>(mx2, b.x2);
        if (a < e) fillBox(t_, a, my, e, my + 1, pixel);
    }
}

void Painter::box(int x1, int y1, int x2, int y2, uint32_t pixel) const {
    const long ox = t_.originX, oy = t_.originY;
    // Region boxes hold 16-bit coordinates, so the sums are clamped instead of wrapping round to
    // the other side.
    ScopedRegion r(BoxRec{clamp16(ox + x1), clamp16(oy + y1), clamp16(ox + x2), clamp16(oy + y2)});
    if (clip_) miIntersect(r, r, clip_);
    fillRegion(t_, r, pixel);
}

}  // namespace x15host
