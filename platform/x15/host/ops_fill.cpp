// SPDX-License-Identifier: MIT
// Fill operations: spans, rectangles, polygons and arcs filled with the
// foreground, and spans of given pixels.
#include <algorithm>
#include <cstdlib>

#include "gc_ops.h"
#include "painter.h"
#include "raster.h"

namespace x15host {
namespace {

uint32_t fg(GCPtr gc) { return static_cast<uint32_t>(gc->fgPixel); }

SpanFn spansOf(const Painter& p, uint32_t pixel) {
    return [&p, pixel](int x1, int x2, int y) { p.span(x1, x2, y, pixel); };
}

}  // namespace

void opFillSpans(DrawablePtr d, GCPtr gc, int n, DDXPointPtr points, int* widths, int) {
    const Painter p(d, gc);
    for (int i = 0; i < n; ++i) p.span(points[i].x, points[i].x + widths[i], points[i].y, fg(gc));
}

// Each span's pixels start on a 32-bit boundary of the source, in the
// drawable's pixel size.
void opSetSpans(DrawablePtr d, GCPtr gc, char* src, DDXPointPtr points, int* widths, int n, int) {
    const Painter p(d, gc);
    PixelTarget row;
    row.bits = reinterpret_cast<uint8_t*>(src);
    row.bitsPerPixel = d->bitsPerPixel;
    row.bytesPerPixel = d->bitsPerPixel / 8;
    row.height = 1;
    for (int i = 0; i < n; ++i) {
        // A span of no pixels (or fewer) takes no source bytes.
        row.width = std::max(widths[i], 0);
        row.stride = paddedRowBytes(row.width, d->bitsPerPixel);
        for (int j = 0; j < row.width; ++j) p.point(points[i].x + j, points[i].y, row.get(j, 0));
        row.bits += row.stride;
    }
}

void opPolyFillRect(DrawablePtr d, GCPtr gc, int n, xRectangle* rects) {
    const Painter p(d, gc);
    for (int i = 0; i < n; ++i) {
        const xRectangle& r = rects[i];
        p.box(r.x, r.y, r.x + r.width, r.y + r.height, fg(gc));
    }
}

// Any shape is filled as a complex one, with the GC's fill rule.
void opFillPolygon(DrawablePtr d, GCPtr gc, int, int mode, int count, DDXPointPtr points) {
    Contour c;
    int x = 0, y = 0;
    for (int i = 0; i < count; ++i) {
        const bool relative = mode == CoordModePrevious && i > 0;
        x = relative ? x + points[i].x : points[i].x;
        y = relative ? y + points[i].y : points[i].y;
        c.push_back({double(x), double(y)});
    }
    const Painter p(d, gc);
    fillContours({c}, gc->fillRule == WindingRule ? FillRule::Winding : FillRule::EvenOdd, spansOf(p, fg(gc)));
}

// A pie slice closes the arc through the centre, a chord directly.
void opPolyFillArc(DrawablePtr d, GCPtr gc, int n, xArc* arcs) {
    const Painter p(d, gc);
    for (int i = 0; i < n; ++i) {
        Contour c = arcPoints(arcs[i], 0);
        if (gc->arcMode == ArcPieSlice && std::abs(arcs[i].angle2) < 360 * 64)
            c.push_back({arcs[i].x + arcs[i].width / 2.0, arcs[i].y + arcs[i].height / 2.0});
        fillContours({c}, FillRule::EvenOdd, spansOf(p, fg(gc)));
    }
}

}  // namespace x15host
