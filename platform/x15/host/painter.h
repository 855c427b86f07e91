// SPDX-License-Identifier: MIT
// Drawing through a GC's composite clip: spans and boxes in a drawable's
// coordinates land in its pixel memory where the clip lets them.
#pragma once
#include "state.h"

namespace x15host {

class Painter {
public:
    // The drawable's memory, clipped by the GC's composite clip (the whole
    // memory when the GC has none).
    Painter(DrawablePtr drawable, GCPtr gc);

    // Pixels x1 <= x < x2 of row y.
    void span(int x1, int x2, int y, uint32_t pixel) const;
    void point(int x, int y, uint32_t pixel) const { span(x, x + 1, y, pixel); }
    // The box x1 <= x < x2, y1 <= y < y2.
    void box(int x1, int y1, int x2, int y2, uint32_t pixel) const;

    const PixelTarget& target() const { return t_; }
    // The composite clip, in memory coordinates; null for none.
    RegionPtr clip() const { return clip_; }

private:
    PixelTarget t_;
    RegionPtr clip_;
};

// Pixels of a drawable's memory in its own coordinates, for reading sources.
inline uint32_t pixelAt(const PixelTarget& t, int x, int y) {
    const int mx = t.originX + x, my = t.originY + y;
    return t.contains(mx, my) ? t.get(mx, my) : 0;
}

}  // namespace x15host
