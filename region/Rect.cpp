// SPDX-License-Identifier: MIT
// Rectangle arithmetic on half-open rectangles.
#include <algorithm>

#include "region/Region.h"

extern "C" {

Rect rect_intersect(Rect a, Rect b) {
    Rect r;
    r.x1 = std::max(a.x1, b.x1);
    r.y1 = std::max(a.y1, b.y1);
    // Never inverted: without overlap the result has zero width or height.
    r.x2 = std::max(std::min(a.x2, b.x2), r.x1);
    r.y2 = std::max(std::min(a.y2, b.y2), r.y1);
    return r;
}

bool rect_is_empty(Rect r) { return r.x1 >= r.x2 || r.y1 >= r.y2; }

Rect union_boundary(Rect a, Rect b) {
    if (rect_is_empty(b)) return a;
    if (rect_is_empty(a)) return b;
    return ravix::outerEdges(a, b);
}

uint32_t area(Rect r) {
    if (r.x2 <= r.x1 || r.y2 <= r.y1) return 0;
    // The sides are taken in 64 bits so that no coordinate pair overflows.
    return static_cast<uint32_t>((int64_t{r.x2} - r.x1) * (int64_t{r.y2} - r.y1));
}

}  // extern "C"
