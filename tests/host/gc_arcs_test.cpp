// SPDX-License-Identifier: MIT
// Arcs: an arc's pixels stay in its box, keep the ellipse's symmetry and
// reach its extremes; fills cover the inside, pie slices and chords only
// their part of it; wide arcs leave a hole.
#include "draw_fixture.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

class Arcs : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        start(20, 20);
    }
    // The white pixels of the screen after drawing one arc.
    static Points draw(xArc arc, bool filled, int lineWidth = 0, int arcMode = ArcPieSlice) {
        GCPtr gc = gcWith(kWhite);
        x15host::GCValues v;
        v.lineWidth = lineWidth;
        v.arcMode = arcMode;
        x15host::changeGC(gc, GCLineWidth | GCArcMode, v);
        if (filled)
            x15host::polyFillArc(&root()->drawable, gc, {arc});
        else
            x15host::polyArc(&root()->drawable, gc, {arc});
        x15host::freeGC(gc);
        Points out;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (x15host::readPixel(x, y) == kWhite) out.push_back({x, y});
        return out;
    }
    static bool has(const Points& p, int x, int y) {
        return std::find(p.begin(), p.end(), std::make_pair(x, y)) != p.end();
    }
    // Mirrored about the box's centre lines (x1 + x2 = 2 cx, ...).
    static bool symmetric(const Points& p, int twiceCx, int twiceCy) {
        for (const auto& q : p)
            if (!has(p, twiceCx - q.first, q.second) || !has(p, q.first, twiceCy - q.second)) return false;
        return true;
    }
};

constexpr short kFull = 360 * 64;

TEST_F(Arcs, ThinCircleRunsThroughItsBoxEdges) {
    const Points p = draw({2, 3, 10, 10, 0, kFull}, false);
    for (const auto& q : p) {
        EXPECT_GE(q.first, 2);
        EXPECT_LE(q.first, 12);
        EXPECT_GE(q.second, 3);
        EXPECT_LE(q.second, 13);
    }
    for (auto e : Points{{12, 8}, {2, 8}, {7, 3}, {7, 13}}) EXPECT_TRUE(has(p, e.first, e.second));
    EXPECT_FALSE(has(p, 7, 8)) << "the centre stays empty";
    EXPECT_TRUE(symmetric(p, 14, 16));
}

TEST_F(Arcs, FilledCircleCoversItsInside) {
    const Points p = draw({0, 0, 16, 16, 0, kFull}, true);
    for (const auto& q : p) {
        EXPECT_LT(q.first, 16);
        EXPECT_LT(q.second, 16);
    }
    EXPECT_TRUE(has(p, 8, 8));
    EXPECT_FALSE(has(p, 0, 0));
    EXPECT_NEAR(double(p.size()), 3.14159 * 64, 12.0);
}

// A quarter from three o'clock to twelve: only the upper right quadrant;
// the chord leaves out the triangle towards the centre.
TEST_F(Arcs, PieSliceAndChordCoverTheirPart) {
    const Points pie = draw({0, 0, 16, 16, 0, 90 * 64}, true);
    for (const auto& q : pie) {
        EXPECT_GE(q.first, 8);
        EXPECT_LT(q.second, 8);
    }
    EXPECT_TRUE(has(pie, 9, 7));
    x15host::fillFramebuffer(0, 0, 20, 20, 0);
    const Points chord = draw({0, 0, 16, 16, 0, 90 * 64}, true, 0, ArcChord);
    EXPECT_FALSE(has(chord, 9, 7));
    EXPECT_TRUE(has(chord, 13, 2));
    EXPECT_LT(chord.size(), pie.size());
    for (const auto& q : chord) EXPECT_TRUE(has(pie, q.first, q.second));
}

TEST_F(Arcs, WideCircleIsARing) {
    const Points p = draw({2, 2, 14, 14, 0, kFull}, false, 3);
    EXPECT_TRUE(has(p, 16, 9));
    EXPECT_TRUE(has(p, 2, 9));
    EXPECT_TRUE(has(p, 1, 9)) << "half the width lies outside the thin circle";
    EXPECT_FALSE(has(p, 9, 9));
    EXPECT_FALSE(has(p, 5, 9)) << "the hole is wider than the line";
    EXPECT_TRUE(symmetric(p, 18, 18));
}

}  // namespace
