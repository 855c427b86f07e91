// SPDX-License-Identifier: MIT
// Rectangles and regions of the desktop.
//
// A Region holds one libX11 region and carries its operations as slots.
// Region coordinates are 16-bit: values outside -32768..32767 wrap when
// stored. A Region copied by value shares its libX11 region; exactly one
// holder frees it with RegionFree.
//
// This header does not pull in libX11 or the X server: the libX11 region is
// only named here, and X server boxes arrive as RegionBox, which has the
// X server box layout (x1, y1, x2, y2, 16 bits each).
#pragma once
#include <stdint.h>
#include <algorithm>

struct _XRegion;

struct Point {
    int32_t x, y;
};

// Half-open: covers columns x1 <= x < x2 and rows y1 <= y < y2.
struct Rect {
    int32_t x1, y1, x2, y2;
};

// A box in the X server's field order (not libX11's x1, x2, y1, y2).
struct RegionBox {
    int16_t x1, y1, x2, y2;
};

struct Region {
    struct _XRegion* xrgn;
    // Replaces the contents; boxes must already be banded, as every X
    // server region is.
    void (*setBoxes)(Region* self, const RegionBox* extents, int n, const RegionBox* boxes);
    void (*includeRegion)(Region* self, const Region* other);
    bool (*isEmpty)(const Region* self);
    void (*translate)(Region* self, const Point* delta);
    Region (*intersect)(const Region* self, const Region* other);
    Rect (*boundingRect)(const Region* self);
    Region (*unite)(const Region* self, const Region* other);
    Region (*subtract)(const Region* self, const Region* other);
    // Writes RegionNumRects(self) rectangles, bands top to bottom and left
    // to right within a band; returns their number. out is not bounded.
    int (*listRects)(const Region* self, Rect* out);
    void (*excludeRegion)(Region* self, Region other);
    void (*clear)(Region* self);
};

namespace ravix {
// The box of the outer edges of two rectangles that both hold pixels. Inline,
// as the deferred mode merges every drawing request's box with it.
constexpr Rect outerEdges(const Rect& a, const Rect& b) {
    return Rect{std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}
}  // namespace ravix

extern "C" {

Rect rect_intersect(Rect a, Rect b);
bool rect_is_empty(Rect r);
Rect union_boundary(Rect a, Rect b);
uint32_t area(Rect r);

void RegionInit(Region* r);
void RegionInitA(Region* r, int x1, int y1, int x2, int y2);
void RegionFree(Region* r);
// Number of rectangles the region holds: the size of the array that
// listRects needs.
int RegionNumRects(const Region* r);

}  // extern "C"

// Owns a Region for the length of a scope.
class ScopedRegion {
public:
    ScopedRegion() { RegionInit(&region_); }
    explicit ScopedRegion(Region owned) : region_(owned) {}
    ~ScopedRegion() { RegionFree(&region_); }
    ScopedRegion(const ScopedRegion&) = delete;
    ScopedRegion& operator=(const ScopedRegion&) = delete;

    Region* get() { return &region_; }
    const Region* get() const { return &region_; }
    Region* operator->() { return &region_; }
    const Region* operator->() const { return &region_; }

private:
    Region region_;
};
