// SPDX-License-Identifier: MIT
// Scan conversion of polygons and thin lines.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "raster.h"

namespace x15host {
namespace {

// Shapes become pixels here without touching pixel memory: the results go to the caller's
// callbacks. fillContours cuts the contours into sloping or vertical edges, finds where each pixel
// row crosses them, sorts the crossings and reports the stretches that the fill rule counts as
// inside. thinLine walks from end to end with an integer error term.
struct Edge {
    double x0, y0, x1, y1;  // y0 < y1
    int dir;                // +1 downwards, -1 upwards
};

struct Crossing {
    double x;
    int dir;
};

// Rounding up that forgives the error of an interpolated crossing.
int ceilTight(double v) { return static_cast<int>(std::ceil(v - 1e-9)); }

}  // namespace

void fillContours(const std::vector<Contour>& contours, FillRule rule, const SpanFn& span) {
    std::vector<Edge> edges;
    double top = 1e300, bottom = -1e300;
    for (const Contour& c : contours) {
        for (size_t i = 0, n = c.size(); i < n; ++i) {
            const PointF& p = c[i];
            // The last point connects back to the first, so contours need not repeat their
            // starting point.
            const PointF& q = c[(i + 1) % n];
            // A horizontal edge crosses no row, and its zero height would be a divisor in the
            // interpolation below.
            if (p.y == q.y) continue;
            edges.push_back(p.y < q.y ? Edge{p.x, p.y, q.x, q.y, 1} : Edge{q.x, q.y, p.x, p.y, -1});
            top = std::min(top, edges.back().y0);
            bottom = std::max(bottom, edges.back().y1);
        }
    }
    if (edges.empty()) return;
    // Rows run from the first centre at or below top to the last one above bottom: 2.3 to 5.0
    // gives rows 3 and 4.
    const int yStart = std::max(ceilTight(top), -0x8000), yEnd = std::min(ceilTight(bottom), 0x8000);
    std::vector<Crossing> xs;
    for (int y = yStart; y < yEnd; ++y) {
        xs.clear();
        for (const Edge& e : edges)
            if (e.y0 <= y && y < e.y1) xs.push_back({e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
        std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        int winding = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            winding += rule == FillRule::EvenOdd ? 1 : xs[i].dir;
            const bool inside = rule == FillRule::EvenOdd ? (winding & 1) : winding != 0;
            if (!inside) continue;
            // Both ends round up, so polygons sharing an edge neither overlap nor leave a gap:
            // crossings at 1.5 and 4.0 cover pixels 2 and 3.
            const int x1 = ceilTight(xs[i].x), x2 = ceilTight(xs[i + 1].x);
            if (x1 < x2) span(x1, x2, y);
        }
    }
}

void thinLine(int x1, int y1, int x2, int y2, bool skipLast, const std::function<void(int, int)>& point) {
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    // The longer axis moves at every step, so (0,0) to (3,1) takes 4 pixels, or 3 with skipLast. A
    // line of no length gives one pixel or none.
    const int steps = std::max(dx, dy) + (skipLast ? 0 : 1);
    int err = dx - dy;
    for (int i = 0, x = x1, y = y1; i < steps; ++i) {
        point(x, y);
        // Both tests must use the error from before this step, as the first branch changes err.
        const int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace x15host
