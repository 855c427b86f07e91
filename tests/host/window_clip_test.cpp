// SPDX-License-Identifier: MIT
// Clip lists of a tree of overlapping windows: stacking, children, borders
// and unmapped windows, and the composite clip a GC gets from them.
#include "draw_fixture.h"

namespace {

// On a 16 x 9 screen: A (border 1) with children C, D (unmapped) and E
// (reaching out of A), and B above A.
class WindowClips : public DrawTest {
protected:
    WindowPtr a, b, c, d, e;
    void SetUp() override {
        DrawTest::SetUp();
        start(16, 9);
        // The position is that of the border's outer corner. With a border of 1, A covers columns
        // 2 to 11 and rows 1 to 7, and its inside starts at 3,2. Children are placed relative to
        // that inside.
        a = x15host::createWindow(root(), 2, 1, 8, 5, 1);
        c = x15host::createWindow(a, 1, 1, 3, 2);
        // D would cover the whole inside of A, and C with it. It stays out of the mapping loop
        // below, so it must take nothing from the other clips.
        d = x15host::createWindow(a, 0, 0, 8, 5);
        // Starts at 8,4 on the screen and would reach column 12 and row 7, past A's inside, which
        // ends at column 10 and row 6.
        e = x15host::createWindow(a, 5, 2, 5, 4);
        // Created last among the root's children, so it is stacked above A.
        b = x15host::createWindow(root(), 9, 4, 6, 4);
        for (WindowPtr w : {a, c, e, b}) x15host::mapWindow(w);
    }
};

// The clip list is what a window can draw on itself, without its children and what lies above. The
// border clip adds the border and the area of the children.
struct ClipCase {
    const char* window;
    Picture clipList;
    Picture borderClip;
};

TEST_F(WindowClips, FollowStackingChildrenAndBorders) {
    const Picture empty(9, "................");
    // Row 4 of A shows the rules together. Its inside is columns 3 to 10; C takes 4 to 6, E takes
    // 8 and B takes everything from 9, which leaves 3 and 7. The border clip of that row loses
    // only B's part of columns 2 to 11 and keeps 2 to 8. E is left with column 8 alone, cut by B
    // on the right and by A's inside below row 6.
    const std::vector<ClipCase> cases = {
        {"root",
         {"################", "##..........####", "##..........####", "##..........####", "##.............#",
          "##.............#", "##.............#", "##.............#", "################"},
         Picture(9, "################")},
        {"A",
         {"................", "................", "...########.....", "...#...####.....", "...#...#........",
          "...#####........", "...#####........", "................", "................"},
         {"................", "..##########....", "..##########....", "..##########....", "..#######.......",
          "..#######.......", "..#######.......", "..#######.......", "................"}},
        {"B",
         {"................", "................", "................", "................", ".........######.",
          ".........######.", ".........######.", ".........######.", "................"},
         {"................", "................", "................", "................", ".........######.",
          ".........######.", ".........######.", ".........######.", "................"}},
        {"C",
         {"................", "................", "................", "....###.........", "....###.........",
          "................", "................", "................", "................"},
         {"................", "................", "................", "....###.........", "....###.........",
          "................", "................", "................", "................"}},
        {"D", empty, empty},
        {"E",
         {"................", "................", "................", "................", "........#.......",
          "........#.......", "........#.......", "................", "................"},
         {"................", "................", "................", "................", "........#.......",
          "........#.......", "........#.......", "................", "................"}},
    };
    // Lets the table name its windows by text; a name missing here makes at() throw.
    const std::map<std::string, WindowPtr> named = {{"root", root()}, {"A", a}, {"B", b}, {"C", c}, {"D", d}, {"E", e}};
    for (const ClipCase& k : cases) {
        SCOPED_TRACE(k.window);
        WindowPtr w = named.at(k.window);
        EXPECT_EQ(regionPictureOf(&w->clipList), k.clipList);
        EXPECT_EQ(regionPictureOf(&w->borderClip), k.borderClip);
    }
}

TEST_F(WindowClips, OriginsAndViewability) {
    // The drawable's origin is the inside corner: 2 plus the border of 1. C then adds its own
    // offset of 1 to reach 4.
    EXPECT_EQ(a->drawable.x, 3);
    EXPECT_EQ(a->drawable.y, 2);
    EXPECT_EQ(c->drawable.x, 4);
    EXPECT_EQ(c->drawable.y, 3);
    EXPECT_TRUE(c->viewable);
    // D's parent is viewable, but D itself was not mapped, and both are needed.
    EXPECT_FALSE(d->viewable);
    // An unmapped parent hides its mapped children; mapping it shows them again.
    x15host::unmapWindow(a);
    EXPECT_FALSE(c->viewable);
    EXPECT_FALSE(REGION_NOTEMPTY(&c->clipList));
    // A was the only window on row 1, so the root gets the whole row back.
    EXPECT_EQ(regionPictureOf(&root()->clipList)[1], "################");
    x15host::mapWindow(a);
    EXPECT_TRUE(c->viewable);
    EXPECT_EQ(regionPictureOf(&c->clipList)[3], "....###.........");
}

TEST_F(WindowClips, RestackingAndMovingRecomputeTheClips) {
    x15host::raiseWindow(a);  // A now covers B's left part
    // On row 4 A's outer box runs to column 11, so of B's columns 9 to 14 only 12 to 14 remain.
    EXPECT_EQ(regionPictureOf(&b->clipList)[4], "............###.");
    EXPECT_EQ(regionPictureOf(&a->borderClip)[4], "..##########....");
    x15host::lowerWindow(a);
    EXPECT_EQ(regionPictureOf(&b->clipList)[4], ".........######.");
    // Moved off the screen's right edge, B keeps only what lies on the screen.
    x15host::moveWindow(b, 13, 0);
    // B would span columns 13 to 18, and the screen ends at 15.
    EXPECT_EQ(regionPictureOf(&b->clipList)[0], ".............###");
    // The origin is the window's real position; only the clip is cut to the screen.
    EXPECT_EQ(b->drawable.x, 13);
}

// With IncludeInferiors a GC draws over the children but not the border.
TEST_F(WindowClips, CompositeClipFollowsTheSubwindowMode) {
    GCPtr gc = gcWith(kWhite);
    ASSERT_EQ(x15host::polyFillRect(&a->drawable, gc, {{-1, -1, 20, 20}}), Success);
    EXPECT_EQ(regionPictureOf(gc->pCompositeClip), regionPictureOf(&a->clipList));
    x15host::GCValues v;
    v.subwindowMode = IncludeInferiors;
    x15host::changeGC(gc, GCSubwindowMode, v);
    ASSERT_EQ(x15host::polyFillRect(&a->drawable, gc, {{-1, -1, 20, 20}}), Success);
    EXPECT_EQ(
        regionPictureOf(gc->pCompositeClip),
        (Picture{"................", "................", "...########.....", "...########.....", "...######.......",
                 "...######.......", "...######.......", "................", "................"}));
    x15host::freeGC(gc);
}

}  // namespace
