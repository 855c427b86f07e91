// SPDX-License-Identifier: MIT
// Region over a libX11 region. libX11's headers stay inside this file: its
// Region typedef and its BOX record (x1, x2, y1, y2) would clash with ours
// and with the X server's box.
#include "region/Region.h"

#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>
#define Region XlibRegion
#include <X11/Xutil.h>
#undef Region
#include <X11/Xregion.h>

#include "region/OutOfMemory.h"

namespace {

// A region whose creation failed reads as this empty one; changing it does
// nothing.
REGION emptyXRegion = {0, 0, nullptr, {0, 0, 0, 0}};

_XRegion* source(const Region* r) { return r->xrgn ? r->xrgn : &emptyXRegion; }

BOX toXlibBox(const RegionBox* serverBox) {
    RegionBox b;
    std::memcpy(&b, serverBox, sizeof b);
    BOX x;
    x.x1 = b.x1;
    x.x2 = b.x2;
    x.y1 = b.y1;
    x.y2 = b.y2;
    return x;
}

void makeEmpty(_XRegion* x) {
    x->numRects = 0;
    x->extents = BOX{0, 0, 0, 0};
}

Region combine(int (*op)(XlibRegion, XlibRegion, XlibRegion), const Region* self, const Region* other) {
    Region out;
    RegionInit(&out);
    if (out.xrgn) op(source(self), source(other), out.xrgn);
    return out;
}

// The names isEmpty and clear belong to the tracker's operations too; these
// are reached through the Region's slots only.
bool isEmpty(const Region* self) { return source(self)->numRects == 0; }

void clear(Region* self) {
    if (self->xrgn) makeEmpty(self->xrgn);
}

}  // namespace

extern "C" {

void setBoxes(Region* self, const RegionBox* extents, int n, const RegionBox* boxes) {
    _XRegion* x = self->xrgn;
    if (!x) return;
    if (n < 0) n = 0;
    if (x->size < n) {
        // libX11 releases its rectangle array with free().
        BOX* grown = static_cast<BOX*>(std::realloc(x->rects, sizeof(BOX) * static_cast<size_t>(n)));
        if (!grown) {
            // The old array stays with the region, which is left empty.
            logOutOfMemory("setBoxes", sizeof(BOX) * static_cast<unsigned long long>(n));
            makeEmpty(x);
            return;
        }
        x->rects = grown;
        x->size = n;
    }
    x->numRects = n;
    x->extents = toXlibBox(extents);
    for (int i = 0; i < n; ++i) x->rects[i] = toXlibBox(boxes + i);
}

void includeRegion(Region* self, const Region* other) {
    if (self->xrgn) XUnionRegion(self->xrgn, source(other), self->xrgn);
}

void excludeRegion(Region* self, Region other) {
    if (self->xrgn) XSubtractRegion(self->xrgn, source(&other), self->xrgn);
}

void translate(Region* self, const Point* delta) {
    if (self->xrgn) XOffsetRegion(self->xrgn, delta->x, delta->y);
}

Region intersect(const Region* self, const Region* other) { return combine(XIntersectRegion, self, other); }

Region unite(const Region* self, const Region* other) { return combine(XUnionRegion, self, other); }

Region subtract(const Region* self, const Region* other) { return combine(XSubtractRegion, self, other); }

Rect boundingRect(const Region* self) {
    const BOX& e = source(self)->extents;
    return Rect{e.x1, e.y1, e.x2, e.y2};
}

int listRects(const Region* self, Rect* out) {
    const _XRegion* x = source(self);
    for (long i = 0; i < x->numRects; ++i) {
        const BOX& b = x->rects[i];
        out[i] = Rect{b.x1, b.y1, b.x2, b.y2};
    }
    return static_cast<int>(x->numRects);
}

void RegionInit(Region* r) {
    r->xrgn = XCreateRegion();
    if (!r->xrgn) logOutOfMemory("RegionInit", sizeof(REGION) + sizeof(BOX));
    r->setBoxes = setBoxes;
    r->includeRegion = includeRegion;
    r->isEmpty = isEmpty;
    r->translate = translate;
    r->intersect = intersect;
    r->boundingRect = boundingRect;
    r->unite = unite;
    r->subtract = subtract;
    r->listRects = listRects;
    r->excludeRegion = excludeRegion;
    r->clear = clear;
}

void RegionInitA(Region* r, int x1, int y1, int x2, int y2) {
    RegionInit(r);
    if (x1 >= x2 || y1 >= y2) {
        r->clear(r);
        return;
    }
    const RegionBox box{static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                        static_cast<int16_t>(y2)};
    r->setBoxes(r, &box, 1, &box);
}

void RegionFree(Region* r) {
    if (r->xrgn) XDestroyRegion(r->xrgn);
    r->xrgn = nullptr;
}

int RegionNumRects(const Region* r) { return static_cast<int>(source(r)->numRects); }

}  // extern "C"
