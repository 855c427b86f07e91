// What the dongle's region update actually puts on its picture for a
// rectangle: it sends no run of columns narrower than 28 pixels, no odd
// width or height, and moves a rectangle that would pass the picture's
// right or bottom edge back inside.
#pragma once
#include "region/Region.h"

struct ColumnSpan {
    int x;
    int w;
};

// The columns sent for w columns from x, when the picture ends at column
// rightEdge.
inline ColumnSpan dongleColumns(int x, int w, int rightEdge) {
    if (w % 2) ++w;
    if (w < 28) w = 28;
    if (x + w > rightEdge) x = rightEdge - w;
    return ColumnSpan{x, w};
}

// The area sent for r on a picture of srcWidth x srcHeight; empty when r
// has no width or height, since then nothing is sent.
inline Rect dongleSentArea(Rect r, int srcWidth, int srcHeight) {
    if (rect_is_empty(r)) return Rect{0, 0, 0, 0};
    ColumnSpan cols = dongleColumns(r.x1, r.x2 - r.x1, srcWidth);
    if (cols.w > srcWidth) cols.w = srcWidth;
    int y = r.y1;
    int h = r.y2 - r.y1;
    if (h % 2) ++h;
    if (h > srcHeight) h = srcHeight;
    if (y + h > srcHeight) y = srcHeight - h;
    return Rect{cols.x, y, cols.x + cols.w, y + h};
}
