// SPDX-License-Identifier: MIT
// Geometry of wide lines and arcs: the polygons their pixels fill.
#include <algorithm>
#include <cmath>

#include "raster.h"

namespace x15host {
namespace {

// A wide polyline is built from simple overlapping polygons rather than one exact outline: a quad
// for each segment, then pieces for the joins and caps. All of them pass through addOriented, so
// they wind the same way and their overlaps stay filled under the winding rule. Arcs take another
// path: strokeArc pairs an outer and an inner curve from arcPoints, and the even-odd rule fills
// the band between them.
constexpr double kPi = 3.14159265358979323846;
// Joins sharper than 11 degrees are bevelled: the miter would exceed
// 1 / sin(5.5 degrees) half widths.
constexpr double kMiterLimit = 10.43;

PointF operator+(PointF a, PointF b) { return {a.x + b.x, a.y + b.y}; }
PointF operator-(PointF a, PointF b) { return {a.x - b.x, a.y - b.y}; }
PointF operator*(PointF a, double k) { return {a.x * k, a.y * k}; }
double cross(PointF a, PointF b) { return a.x * b.y - a.y * b.x; }
double length(PointF a) { return std::hypot(a.x, a.y); }

// Contours with a positive area, so that the winding rule fills their union.
void addOriented(std::vector<Contour>& out, Contour c) {
    double area = 0;
    for (size_t i = 0, n = c.size(); i < n; ++i) area += cross(c[i], c[(i + 1) % n]);
    // A piece wound the other way would count -1 against a neighbour's +1 and leave a hole where
    // they overlap.
    if (area < 0) std::reverse(c.begin(), c.end());
    if (area != 0) out.push_back(std::move(c));
}

Contour disc(PointF centre, double radius) {
    // About one side per pixel of circumference: radius 5 gives 32 sides, and small discs keep at
    // least 8.
    const int n = std::max(8, static_cast<int>(std::ceil(2 * kPi * radius)));
    Contour c;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        c.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return c;
}

// Unit direction of a segment and its normal scaled to the half width.
struct Side {
    PointF d, n;
};
Side sideOf(PointF p, PointF q, double hw) {
    // The points must differ, or this divides by zero; strokePolyline drops repeated points first.
    // From (0,0) to (10,0) with hw 2, d is (1,0) and the normal (0,2).
    const PointF d = (q - p) * (1 / length(q - p));
    return {d, PointF{-d.y, d.x} * hw};
}

// Butt and not-last caps add nothing, because the segment's quad already ends flush at p.
void addCap(std::vector<Contour>& out, PointF p, PointF outward, const Side& s, const Stroke& st) {
    const double hw = st.width / 2;
    if (st.cap == kCapRound) addOriented(out, disc(p, hw));
    if (st.cap == kCapProjecting) {
        const PointF e = p + outward * hw;
        addOriented(out, {p + s.n, e + s.n, e - s.n, p - s.n});
    }
}

void addJoin(std::vector<Contour>& out, PointF p, const Side& a, const Side& b, const Stroke& st) {
    const double hw = st.width / 2;
    if (st.join == kJoinRound) return addOriented(out, disc(p, hw));
    const double turn = cross(a.d, b.d);
    if (turn == 0) return;               // straight on, or straight back: nothing sticks out
    const double s = turn > 0 ? -1 : 1;  // the outer side of the corner
    const PointF pa = p + a.n * s, pb = p + b.n * s;
    if (st.join == kJoinMiter) {
        const double t = s * cross(b.n - a.n, b.d) / turn;
        const PointF m = pa + a.d * t;
        if (length(m - p) <= kMiterLimit * hw) return addOriented(out, {p, pa, m, pb});
    }
    addOriented(out, {p, pa, pb});
}

}  // namespace

std::vector<Contour> strokePolyline(const std::vector<PointF>& input, bool closed, const Stroke& st) {
    std::vector<Contour> out;
    const double hw = st.width / 2;
    std::vector<PointF> pts;
    for (const PointF& p : input)
        if (pts.empty() || p.x != pts.back().x || p.y != pts.back().y) pts.push_back(p);
    if (pts.empty()) return out;
    if (closed && pts.size() > 2 && pts.front().x == pts.back().x && pts.front().y == pts.back().y)
        pts.pop_back();
    else
        closed = false;
    if (pts.size() == 1) {
        // A line of no length shows only its caps.
        if (st.cap == kCapRound) addOriented(out, disc(pts[0], hw));
        if (st.cap == kCapProjecting)
            addOriented(out, {{pts[0].x - hw, pts[0].y - hw},
                              {pts[0].x + hw, pts[0].y - hw},
                              {pts[0].x + hw, pts[0].y + hw},
                              {pts[0].x - hw, pts[0].y + hw}});
        return out;
    }
    const size_t nseg = closed ? pts.size() : pts.size() - 1;
    std::vector<Side> sides;
    for (size_t i = 0; i < nseg; ++i) {
        const PointF p = pts[i], q = pts[(i + 1) % pts.size()];
        sides.push_back(sideOf(p, q, hw));
        const Side& s = sides.back();
        addOriented(out, {p + s.n, q + s.n, q - s.n, p - s.n});
    }
    for (size_t i = 1; i < nseg; ++i) addJoin(out, pts[i], sides[i - 1], sides[i], st);
    if (closed) {
        addJoin(out, pts[0], sides[nseg - 1], sides[0], st);
    } else {
        addCap(out, pts[0], sides[0].d * -1, sides[0], st);
        addCap(out, pts.back(), sides[nseg - 1].d, sides[nseg - 1], st);
    }
    return out;
}

Contour arcPoints(const xArc& arc, double grow) {
    // When the line is wider than the arc's box, the inner radius would turn negative; it stops at
    // 0 so the inner curve does not turn inside out.
    const double a = std::max(0.0, arc.width / 2.0 + grow), b = std::max(0.0, arc.height / 2.0 + grow);
    const double cx = arc.x + arc.width / 2.0, cy = arc.y + arc.height / 2.0;
    const double extent = std::clamp(arc.angle2 / 64.0, -360.0, 360.0) * kPi / 180;
    const double start = arc.angle1 / 64.0 * kPi / 180;
    // About one point per pixel of arc length.
    const int n = std::clamp(static_cast<int>(std::ceil(std::abs(extent) * std::max(a, b))), 8, 4096);
    Contour c;
    for (int i = 0; i <= n; ++i) {
        const double t = start + extent * i / n;
        // The sine is subtracted because y grows downwards while the angles run counter-clockwise.
        c.push_back({cx + a * std::cos(t), cy - b * std::sin(t)});
    }
    return c;
}

std::vector<Contour> strokeArc(const xArc& arc, double width) {
    const Contour outer = arcPoints(arc, width / 2), inner = arcPoints(arc, -width / 2);
    // A full turn has no ends, so the two curves stay separate contours and the inner one cuts the
    // hole.
    if (std::abs(arc.angle2) >= 360 * 64) return {outer, inner};
    Contour band = outer;
    // The inner curve is appended backwards, so the outline goes out along one edge and back along
    // the other. The straight links between them form the butt ends.
    band.insert(band.end(), inner.rbegin(), inner.rend());
    return {band};
}

}  // namespace x15host
