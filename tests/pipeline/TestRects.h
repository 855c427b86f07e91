// SPDX-License-Identifier: MIT
// Comparing and printing rectangles in test expectations.
#pragma once
#include <ostream>
#include <vector>

#include "region/Region.h"

inline bool operator==(const Rect& a, const Rect& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.x1 << "," << r.y1 << ")-(" << r.x2 << "," << r.y2 << ")";
}

// The rectangles a region holds, in its stored order.
inline std::vector<Rect> rectsOf(const Region& r) {
    std::vector<Rect> out(RegionNumRects(&r));
    out.resize(r.listRects(&r, out.data()));
    return out;
}

// A new region holding one rectangle; the caller frees it.
inline Region boxRegion(int x1, int y1, int x2, int y2) {
    Region r;
    RegionInitA(&r, x1, y1, x2, y2);
    return r;
}
