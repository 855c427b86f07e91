// SPDX-License-Identifier: MIT
// The damage rules of the GC operations with a rule of their own: what each
// reports after drawing into a viewable window, the five-item rule, the
// clip, area copies from windows and pixmaps, and counts of zero.
#include <functional>

#include "tests/hooks/HooksFixture.h"

namespace {

xRectangle rect(int x, int y, int w, int h) { return xRectangle{INT16(x), INT16(y), CARD16(w), CARD16(h)}; }

// The window is 200 x 200 at (winX, winY). Each case expects exactly one report, which may hold
// several boxes, in screen coordinates.
struct OpCase {
    const char* name;
    int winX, winY;
    int lineWidth;
    std::function<void(DrawablePtr, GCPtr)> draw;
    Report expected;
};

std::ostream& operator<<(std::ostream& os, const OpCase& c) { return os << c.name; }

// Squares of 2 x 2 set 10 apart, so the gaps tell separate boxes from a bounding one: six of them
// span x 0 to 50 + 2 = 52.
std::vector<xRectangle> fills(int n) {
    std::vector<xRectangle> r;
    for (int i = 0; i < n; ++i) r.push_back(rect(10 * i, 0, 2, 2));
    return r;
}

// The list is taken by value because the operation wants a writable pointer.
void fillRects(DrawablePtr d, GCPtr gc, std::vector<xRectangle> r) {
    gc->ops->PolyFillRect(d, gc, int(r.size()), r.data());
}

// Boxes exclude their right and bottom edges. Up to five items are expected as a box each, six or
// more as one box around them all.
const OpCase kOpCases[] = {
    {"FiveFilledRectanglesOneByOne", 0, 0, 0, [](DrawablePtr d, GCPtr gc) { fillRects(d, gc, fills(5)); },
     changed(unionOf(fills(5)))},
    {"SixFilledRectanglesAsTheirBoundingBox", 0, 0, 0, [](DrawablePtr d, GCPtr gc) { fillRects(d, gc, fills(6)); },
     changed({{0, 0, 52, 2}})},
    {"FilledRectanglesMoveWithTheWindow", 300, 200, 0,
     [](DrawablePtr d, GCPtr gc) { fillRects(d, gc, {rect(1, 2, 3, 4)}); }, changed({{301, 202, 304, 206}})},
    {"FillClippedToTheWindow", 100, 100, 0, [](DrawablePtr d, GCPtr gc) { fillRects(d, gc, {rect(-20, 190, 50, 50)}); },
     changed({{100, 290, 130, 300}})},
    {"WideSegmentWidensByHalfTheLineWidth", 100, 100, 4,
     [](DrawablePtr d, GCPtr gc) {
         // Half of width 4 is 2, so x runs from 110 - 2 = 108 to 120 + 2 + 1 = 123, and y from 108
         // to 113; the 1 is the end pixel itself.
         xSegment s{10, 10, 20, 10};
         gc->ops->PolySegment(d, gc, 1, &s);
     },
     changed({{108, 108, 123, 113}})},
    // The square cap of a diagonal wide segment reaches past half the width
    // by its corner: the lines' reach. Square segments keep half the width.
    {"DiagonalProjectingSegmentReachesItsCapCorners", 100, 100, 20,
     [](DrawablePtr d, GCPtr gc) {
         // The diagonal cap's corner lies about 10 x 1.41 = 14 pixels out, and the expected reach
         // is 17: 150 - 17 = 133 to 200 + 17 + 1 = 218. The horizontal segment keeps 10, giving
         // 100 to 171 across and 240 to 261 down.
         gc->capStyle = CapProjecting;
         xSegment s[] = {{50, 50, 100, 100}, {10, 150, 60, 150}};
         gc->ops->PolySegment(d, gc, 2, s);
     },
     changed(unionOf({rect(133, 133, 85, 85), rect(100, 240, 71, 21)}))},
    {"SixSegmentsAsTheirBoundingBox", 0, 0, 0,
     [](DrawablePtr d, GCPtr gc) {
         std::vector<xSegment> s;
         // The segments run upwards, from y 5 to 0, so the box must sort each one's ends. The last
         // ends at x 103, which makes the right edge 104.
         for (int i = 0; i < 6; ++i) s.push_back(xSegment{INT16(20 * i), 5, INT16(20 * i + 3), 0});
         gc->ops->PolySegment(d, gc, int(s.size()), s.data());
     },
     changed({{0, 0, 104, 6}})},
    {"ThinRectangleOutlineAsFourEdges", 0, 0, 0,
     [](DrawablePtr d, GCPtr gc) {
         // An outline covers one pixel more than its width and height: the right and bottom edges
         // lie at 10, so each side is 11 long.
         xRectangle r = rect(0, 0, 10, 10);
         gc->ops->PolyRectangle(d, gc, 1, &r);
     },
     changed(unionOf({rect(0, 0, 11, 1), rect(0, 0, 1, 11), rect(10, 0, 1, 11), rect(0, 10, 11, 1)}))},
    {"SixWideOutlinesAsTheirBoundingBox", 50, 50, 2,
     [](DrawablePtr d, GCPtr gc) {
         std::vector<xRectangle> r;
         // The first outline starts at 50 + 10 - 1 = 59. The last starts at x 160 and ends at 50 +
         // 180 + 1 + 1 = 232, half the line width and the end pixel included.
         for (int i = 0; i < 6; ++i) r.push_back(rect(10 + 30 * i, 10, 20, 5));
         gc->ops->PolyRectangle(d, gc, int(r.size()), r.data());
     },
     changed({{59, 59, 232, 67}})},
    {"PointsRelativeToThePreviousOne", 20, 30, 0,
     [](DrawablePtr d, GCPtr gc) {
         // Summed up, the points are (5, 5), (15, 5) and (15, 15), which gives 25 to 36 and 35 to
         // 46 on the screen. The next case takes the same numbers as positions and gets another
         // box.
         DDXPointRec p[] = {{5, 5}, {10, 0}, {0, 10}};
         gc->ops->PolyPoint(d, gc, CoordModePrevious, 3, p);
     },
     changed({{25, 35, 36, 46}})},
    {"PointsAtTheirOwnPositions", 20, 30, 0,
     [](DrawablePtr d, GCPtr gc) {
         DDXPointRec p[] = {{5, 5}, {10, 0}, {0, 10}};
         gc->ops->PolyPoint(d, gc, CoordModeOrigin, 3, p);
     },
     changed({{20, 30, 31, 41}})},
    // Items reaching past the 16-bit coordinate space are drawn up to the
    // screen's edge; their areas reach the end of the space, not round.
    {"SixFillsOneReachingPastTheCoordinateSpace", 0, 0, 0,
     [](DrawablePtr d, GCPtr gc) {
         std::vector<xRectangle> r = fills(5);
         // The right edge is 100 + 65535 = 65635, which would wrap to 99 in 16 bits and end left
         // of its start. Held at the limit and then clipped, it ends at the window's 200.
         r.push_back(rect(100, 100, 65535, 10));
         fillRects(d, gc, r);
     },
     changed({{0, 0, 200, 110}})},
    {"OutlinePastTheCoordinateSpace", 0, 0, 0,
     [](DrawablePtr d, GCPtr gc) {
         // The right edge of this outline lies beyond the coordinate space, so just the top, left
         // and bottom edges are expected, the long ones cut at 200.
         xRectangle r = rect(100, 50, 65535, 10);
         gc->ops->PolyRectangle(d, gc, 1, &r);
     },
     changed(unionOf({rect(100, 50, 100, 1), rect(100, 50, 1, 11), rect(100, 60, 100, 1)}))},
    {"PointsUpToTheEndOfTheCoordinateSpace", 0, 0, 0,
     [](DrawablePtr d, GCPtr gc) {
         // The pixel after 32767 does not fit a signed 16-bit coordinate, so the box has to stop
         // at the limit before the window clips it to 200.
         DDXPointRec p[] = {{20, 20}, {32767, 32767}};
         gc->ops->PolyPoint(d, gc, CoordModeOrigin, 2, p);
     },
     changed({{20, 20, 200, 200}})},
    {"ImageBox", 100, 100, 0,
     [](DrawablePtr d, GCPtr gc) {
         // Room for 16 x 8 pixels of four bytes each, which the host reads in full.
         std::vector<char> bits(16 * 8 * 4, 0x55);
         gc->ops->PutImage(d, gc, d->depth, 4, 4, 16, 8, 0, ZPixmap, bits.data());
     },
     changed({{104, 104, 120, 112}})},
};

class GCOpRules : public HooksTest, public testing::WithParamInterface<OpCase> {};

TEST_P(GCOpRules, ReportsTheAreaAfterDrawing) {
    start();
    const OpCase& c = GetParam();
    TestWindow w(c.winX, c.winY, 200, 200);
    GCHandle gc = gcFor(w.drawable(), c.lineWidth);
    c.draw(w.drawable(), gc.get());
    // Comparing the whole list also catches a second report for the same operation.
    EXPECT_EQ(reports, std::vector<Report>{c.expected});
    EXPECT_EQ(gc->ops, &ravixCloneGCOps) << "the hooks' ops stay in the GC";
}

INSTANTIATE_TEST_SUITE_P(Ops, GCOpRules, testing::ValuesIn(kOpCases),
                         [](const testing::TestParamInfo<OpCase>& i) { return std::string(i.param.name); });

using GCOps_ = HooksTest;

// A drawing that touches nothing reports nothing and leaves the GC watched.
TEST_F(GCOps_, ZeroItemsReportNothingAndTheGCStaysHooked) {
    start();
    TestWindow w(0, 0, 100, 100);
    GCHandle gc = gcFor(w.drawable());
    // With a count of zero the list may be null, so neither the hooks nor the host may look at a
    // first item.
    gc->ops->PolyFillRect(w.drawable(), gc.get(), 0, nullptr);
    gc->ops->PolySegment(w.drawable(), gc.get(), 0, nullptr);
    gc->ops->PolyRectangle(w.drawable(), gc.get(), 0, nullptr);
    gc->ops->PolyPoint(w.drawable(), gc.get(), CoordModeOrigin, 0, nullptr);
    EXPECT_TRUE(reports.empty());
    // One real fill afterwards shows that the early ends above left the GC reporting.
    fillRects(w.drawable(), gc.get(), {rect(1, 1, 1, 1)});
    EXPECT_EQ(reports, std::vector<Report>{changed({{1, 1, 2, 2}})});
}

TEST_F(GCOps_, PointsLogEveryCall) {
    start();
    TestWindow w(0, 0, 100, 100);
    GCHandle gc = gcFor(w.drawable());
    DDXPointRec p{1, 1};
    gc->ops->PolyPoint(w.drawable(), gc.get(), CoordModeOrigin, 1, &p);
    gc->ops->PolyPoint(w.drawable(), gc.get(), CoordModeOrigin, 0, &p);
    // The call with no points is logged as well, so logging does not depend on the count.
    EXPECT_EQ(logged("ravixClonePolyPoint\n"), 2);
}

// The filled pixels themselves reach the screen through the GC's own ops.
TEST_F(GCOps_, DrawingStillHappens) {
    start();
    TestWindow w(10, 10, 50, 50);
    GCHandle gc = gcFor(w.drawable());
    gc->fgPixel = 0x123456;
    fillRects(w.drawable(), gc.get(), {rect(2, 3, 4, 5)});
    // The fill starts at 10 + 2, 10 + 3 and is 4 wide, so x 12 to 15 are painted and 16 is the
    // first pixel left alone.
    EXPECT_EQ(x15host::readPixel(12, 13), 0x123456u);
    EXPECT_EQ(x15host::readPixel(16, 13), 0u);
}

// Coordinates at the 16-bit limits: nothing is read or written outside the
// operation's own arguments, and every area stays where the GC can draw.
TEST_F(GCOps_, CoordinatesAtTheLimitsDoNotCrash) {
    start();
    TestWindow w(1000, 700, 24, 68);
    // Half this width, 30000, added to a coordinate near 32767 leaves the 16-bit range, so the
    // reach needs wider arithmetic.
    GCHandle gc = gcFor(w.drawable(), 60000);
    // The ends are 65535 apart, more than a signed 16-bit difference holds. Seven items take the
    // bounding-box path and five the one-by-one path, so both meet these values.
    std::vector<xSegment> segs(7, xSegment{32767, -32768, -32768, 32767});
    gc->ops->PolySegment(w.drawable(), gc.get(), int(segs.size()), segs.data());
    gc->ops->PolySegment(w.drawable(), gc.get(), 5, segs.data());
    std::vector<xRectangle> rects(7, rect(32767, 32767, 65535, 65535));
    gc->ops->PolyRectangle(w.drawable(), gc.get(), 5, rects.data());
    gc->ops->PolyRectangle(w.drawable(), gc.get(), int(rects.size()), rects.data());
    gc->ops->PolyFillRect(w.drawable(), gc.get(), int(rects.size()), rects.data());
    for (const Report& r : reports)
        for (const BoxRec& b : r.boxes) EXPECT_TRUE(b.x1 >= 1000 && b.x2 <= 1024 && b.y1 >= 700 && b.y2 <= 768) << b;
}

// Area copies: pixels that come from a visible part of a window on the same
// screen are reported as a copy, all others as changed.
struct CopyCase {
    const char* name;
    enum Source { Pixmap, VisibleWindow, HalfHiddenWindow, HiddenWindow } source;
    // A list, since a partly visible source gives two reports, and their order counts: copied
    // first, then changed.
    std::vector<Report> expected;
};
std::ostream& operator<<(std::ostream& os, const CopyCase& c) { return os << c.name; }

// The destination is 100 + 10, 100 + 20 and 40 x 20 in size. The source starts at 10 + 5, 5 + 5 on
// the screen, so the copy offset is 110 - 15 = 95 and 120 - 10 = 110.
const CopyCase kCopyCases[] = {
    {"FromAPixmapOnlyChanged", CopyCase::Pixmap, {changed({{110, 120, 150, 140}})}},
    {"FromAVisibleWindowOnlyCopied", CopyCase::VisibleWindow, {copied({{110, 120, 150, 140}}, 95, 110)}},
    {"FromAHalfHiddenWindowCopiedThenChanged",
     CopyCase::HalfHiddenWindow,
     {copied({{110, 120, 130, 140}}, 95, 110), changed({{130, 120, 150, 140}})}},
    {"FromAHiddenWindowOnlyChanged", CopyCase::HiddenWindow, {changed({{110, 120, 150, 140}})}},
};

class CopyAreaRule : public HooksTest, public testing::WithParamInterface<CopyCase> {};

TEST_P(CopyAreaRule, ReportsCopiedAndChangedParts) {
    start();
    const CopyCase& c = GetParam();
    TestWindow dst(100, 100, 100, 100);
    TestWindow src(10, 5, 50, 50);  // copying its (5, 5) 40 x 20 to (10, 20) of dst
    // The clip is in screen coordinates and shows x 10 to 35. Of the source's 15 to 55 the first
    // 20 columns are visible, so the destination splits at 110 + 20 = 130.
    if (c.source == CopyCase::HalfHiddenWindow) src.setClip({rect(10, 5, 25, 50)});
    if (c.source == CopyCase::HiddenWindow) src.get()->clipList = RegionRec{miEmptyBox, &miEmptyData};
    PixmapPtr pixmap = x15host::createPixmap(screen(), 50, 50);
    DrawablePtr from = c.source == CopyCase::Pixmap ? &pixmap->drawable : src.drawable();
    GCHandle gc = gcFor(dst.drawable());
    // A pixmap has no place on the screen, so it is addressed by the very numbers the window's
    // source area has there. From 15, 40 columns run 5 past the pixmap's width of 50, yet the
    // whole destination is expected as changed.
    const int fromX = c.source == CopyCase::Pixmap ? 15 : 5;
    const int fromY = c.source == CopyCase::Pixmap ? 10 : 5;
    RegionPtr exposed = gc->ops->CopyArea(from, dst.drawable(), gc.get(), fromX, fromY, 40, 20, 10, 20);
    if (exposed) miRegionDestroy(exposed);  // the request's to free, once its events are sent
    EXPECT_EQ(reports, c.expected);
    x15host::destroyPixmap(pixmap);
}

INSTANTIATE_TEST_SUITE_P(Sources, CopyAreaRule, testing::ValuesIn(kCopyCases),
                         [](const testing::TestParamInfo<CopyCase>& i) { return std::string(i.param.name); });

}  // namespace
