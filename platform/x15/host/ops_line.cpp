// SPDX-License-Identifier: MIT
// Points, lines, segments, rectangle outlines and arcs. Lines of width 0
// are thin lines of single pixels; wider ones fill the polygon of their
// outline with the GC's cap and join styles.
#include <cmath>

#include "gc_ops.h"
#include "painter.h"
#include "raster.h"

namespace x15host {
namespace {

// Points are plotted straight away; the other operations turn their request into point lists and
// choose a path by the GC's line width. Width 0 goes through thinPath, pixel by pixel, while wider
// lines become polygons from strokePolyline or strokeArc that fill hands to the Painter as spans.
// Coordinates stay relative to the drawable throughout, as the Painter adds the origin and applies
// the clip. Wide segments and rectangles are gathered over the whole request and filled once, wide
// arcs one at a time.
uint32_t fg(GCPtr gc) { return static_cast<uint32_t>(gc->fgPixel); }

std::vector<PointF> absolute(int mode, int n, const DDXPointRec* points) {
    std::vector<PointF> out;
    for (int i = 0; i < n; ++i) {
        // The first point is absolute in both modes. Later ones add to the last converted point,
        // so (10,10), (5,0), (0,5) become (10,10), (15,10), (15,15).
        const bool relative = mode == CoordModePrevious && i > 0;
        out.push_back(relative ? PointF{out.back().x + points[i].x, out.back().y + points[i].y}
                               : PointF{double(points[i].x), double(points[i].y)});
    }
    return out;
}

Stroke strokeOf(GCPtr gc) { return Stroke{double(gc->lineWidth), int(gc->capStyle), int(gc->joinStyle)}; }

void fill(const Painter& p, GCPtr gc, const std::vector<Contour>& contours, FillRule rule) {
    const uint32_t pixel = fg(gc);
    fillContours(contours, rule, [&](int x1, int x2, int y) { p.span(x1, x2, y, pixel); });
}

// Thin lines through the points; the last point is left out with CapNotLast.
void thinPath(const Painter& p, GCPtr gc, const std::vector<PointF>& pts) {
    const uint32_t pixel = fg(gc);
    const auto plot = [&](int x, int y) { p.point(x, y, pixel); };
    const bool notLast = gc->capStyle == CapNotLast;
    // A lone point makes no segment, so the loop below would draw nothing for it. With CapNotLast
    // it is itself the last point and is left out.
    if (pts.size() == 1 && !notLast) plot(int(pts[0].x), int(pts[0].y));
    for (size_t i = 1; i < pts.size(); ++i)
        thinLine(int(pts[i - 1].x), int(pts[i - 1].y), int(pts[i].x), int(pts[i].y), notLast && i + 1 == pts.size(),
                 plot);
}

std::vector<PointF> outline(const xRectangle& r) {
    const double x1 = r.x, y1 = r.y, x2 = r.x + r.width, y2 = r.y + r.height;
    // The first corner is repeated so that strokePolyline finds the ends meeting and makes a join
    // there instead of two caps.
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
}

}  // namespace

void opPolyPoint(DrawablePtr d, GCPtr gc, int mode, int n, DDXPointPtr points) {
    const Painter p(d, gc);
    for (const PointF& pt : absolute(mode, n, points)) p.point(int(pt.x), int(pt.y), fg(gc));
}

void opPolylines(DrawablePtr d, GCPtr gc, int mode, int n, DDXPointPtr points) {
    const Painter p(d, gc);
    const std::vector<PointF> pts = absolute(mode, n, points);
    if (gc->lineWidth == 0) return thinPath(p, gc, pts);
    fill(p, gc, strokePolyline(pts, true, strokeOf(gc)), FillRule::Winding);
}

void opPolySegment(DrawablePtr d, GCPtr gc, int n, xSegment* segments) {
    const Painter p(d, gc);
    std::vector<Contour> wide;
    for (int i = 0; i < n; ++i) {
        const xSegment& s = segments[i];
        const std::vector<PointF> pts = {{double(s.x1), double(s.y1)}, {double(s.x2), double(s.y2)}};
        if (gc->lineWidth == 0) {
            thinPath(p, gc, pts);
            continue;
        }
        // Segments are never closed, so each keeps its own two caps; the contours are only
        // collected here so that one fill paints their union.
        for (Contour& c : strokePolyline(pts, false, strokeOf(gc))) wide.push_back(std::move(c));
    }
    fill(p, gc, wide, FillRule::Winding);
}

// The outline of (x, y, w, h) runs through x + w and y + h: a thin one is
// w + 1 pixels wide.
void opPolyRectangle(DrawablePtr d, GCPtr gc, int n, xRectangle* rects) {
    const Painter p(d, gc);
    std::vector<Contour> wide;
    for (int i = 0; i < n; ++i) {
        if (gc->lineWidth == 0) {
            thinPath(p, gc, outline(rects[i]));
            continue;
        }
        for (Contour& c : strokePolyline(outline(rects[i]), true, strokeOf(gc))) wide.push_back(std::move(c));
    }
    fill(p, gc, wide, FillRule::Winding);
}

void opPolyArc(DrawablePtr d, GCPtr gc, int n, xArc* arcs) {
    const Painter p(d, gc);
    for (int i = 0; i < n; ++i) {
        if (gc->lineWidth) {
            // Each arc needs its own fill: under the even-odd rule, two overlapping bands filled
            // together would cancel where they cross.
            fill(p, gc, strokeArc(arcs[i], gc->lineWidth), FillRule::EvenOdd);
            continue;
        }
        std::vector<PointF> pts;
        // thinPath truncates to int, so without rounding a coordinate of 9.9 would land on 9
        // rather than 10.
        for (const PointF& pt : arcPoints(arcs[i], 0)) pts.push_back({std::round(pt.x), std::round(pt.y)});
        thinPath(p, gc, pts);
    }
}

}  // namespace x15host
