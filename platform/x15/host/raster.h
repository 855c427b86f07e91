// SPDX-License-Identifier: MIT
// Rasterising for the drawing operations. Pixel centres lie on integer
// coordinates: a polygon covers the pixels whose centres are inside it; a
// centre on a left or top edge is inside, on a right or bottom edge outside.
#pragma once
#include <functional>
#include <vector>

#include "xsrv.h"

namespace x15host {

struct PointF {
    double x, y;
};
using Contour = std::vector<PointF>;
// Pixels x1 <= x < x2 of row y.
using SpanFn = std::function<void(int x1, int x2, int y)>;

enum class FillRule { EvenOdd, Winding };

void fillContours(const std::vector<Contour>& contours, FillRule rule, const SpanFn& span);

// The pixels of a thin (zero-width) line, both ends included unless
// skipLast; calls point(x, y).
void thinLine(int x1, int y1, int x2, int y2, bool skipLast, const std::function<void(int, int)>& point);

// Wide lines: cap and join styles as the protocol numbers them.
enum CapStyle { kCapNotLast = 0, kCapButt = 1, kCapRound = 2, kCapProjecting = 3 };
enum JoinStyle { kJoinMiter = 0, kJoinRound = 1, kJoinBevel = 2 };

struct Stroke {
    double width;
    int cap;
    int join;
};
// The outline of a wide polyline through the points, as polygons to fill
// with the winding rule: the segments, caps at the open ends, joins at the
// points between. With closed, a polyline whose last point is its first has
// a join there instead of two caps.
std::vector<Contour> strokePolyline(const std::vector<PointF>& points, bool closed, const Stroke& stroke);

// Points of the elliptical arc inscribed in the arc's box, from angle1 over
// angle2 (64ths of a degree, counter-clockwise from three o'clock), with
// both radii grown by grow.
Contour arcPoints(const xArc& arc, double grow);
// The band a wide arc covers (butt ends), to fill with the even-odd rule.
std::vector<Contour> strokeArc(const xArc& arc, double width);

}  // namespace x15host
