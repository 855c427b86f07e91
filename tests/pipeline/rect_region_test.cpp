// SPDX-License-Identifier: MIT
// Rectangle arithmetic and the Region over a libX11 region.
#include <gtest/gtest.h>

#include <vector>

#include "region/Region.h"
#include "tests/pipeline/TestRects.h"

// The libX11 record, only to look at the region's storage.
#include <X11/Xlib.h>
// Xutil.h declares a typedef named Region too, which would clash with the Region used in these
// tests. The macro renames that typedef to XlibRegion while the header is read, and it has to be
// undone before the name is used again.
#define Region XlibRegion
#include <X11/Xutil.h>
#undef Region
#include <X11/Xregion.h>

namespace {

// Uniting with an empty region yields an equal region with storage of its own, so the caller frees
// the copy as well as the original.
Region copyOf(const Region& r) {
    ScopedRegion none;
    return r.unite(&r, none.get());
}

TEST(RectTest, IntersectUnionArea) {
    struct Case {
        Rect a, b;
        Rect intersection;
        bool intersectionEmpty;
        uint32_t intersectionArea;
        Rect boundary;
    };
    const Rect empty{3, 3, 3, 9};
    // The corners of an intersection are the larger minimum and the smaller maximum, and a maximum
    // that falls below its minimum is raised to it. For (3,3)-(3,9) with (5,5)-(6,6), x runs from
    // 5 to min(3,6) = 3, raised to 5, and y from 5 to min(9,6) = 6, which gives (5,5)-(5,6).
    const Case cases[] = {
        // Disjoint: the intersection is empty, never inverted.
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {20, 20, 20, 20}, true, 0, {0, 0, 30, 30}},
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, false, 25, {0, 0, 15, 15}},
        {{-5, -5, 5, 5}, {0, -10, 2, 0}, {0, -5, 2, 0}, false, 10, {-5, -10, 5, 5}},
        // An empty side leaves the boundary to the other one, whichever side.
        {empty, {5, 5, 6, 6}, {5, 5, 5, 6}, true, 0, {5, 5, 6, 6}},
        {{5, 5, 6, 6}, empty, {5, 5, 5, 6}, true, 0, {5, 5, 6, 6}},
        {empty, {7, 7, 7, 8}, {7, 7, 7, 8}, true, 0, empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
        const Rect r = rect_intersect(c.a, c.b);
        EXPECT_EQ(r, c.intersection);
        EXPECT_EQ(rect_is_empty(r), c.intersectionEmpty);
        EXPECT_EQ(area(r), c.intersectionArea);
        // When both sides are empty, as in the last case, the boundary is the first operand
        // unchanged.
        EXPECT_EQ(union_boundary(c.a, c.b), c.boundary);
    }
}

// One inverted axis is enough to make the area 0. Multiplying the raw differences, -5 by 10, would
// wrap to a huge unsigned number instead.
TEST(RectTest, AreaOfInvertedAndLargeRects) {
    EXPECT_EQ(area(Rect{10, 0, 5, 10}), 0u);
    EXPECT_EQ(area(Rect{0, 10, 10, 5}), 0u);
    // The widest 16-bit rectangle has 65535 * 65535 = 4294836225 pixels, which still fits uint32_t
    // but would overflow a signed 32-bit product.
    EXPECT_EQ(area(Rect{-32768, -32768, 32767, 32767}), 65535u * 65535u);
}

TEST(RegionTest, InitAWithoutWidthOrHeightIsEmpty) {
    // Zero width, inverted width, zero height and inverted height, in that order.
    const Rect sizes[] = {{0, 0, 0, 5}, {5, 0, 3, 5}, {0, 5, 5, 5}, {0, 5, 5, 2}};
    for (const Rect& s : sizes) {
        SCOPED_TRACE(s);
        Region r = boxRegion(s.x1, s.y1, s.x2, s.y2);
        EXPECT_TRUE(r.isEmpty(&r));
        // The bounds of an empty region are all zero; the coordinates it was made from are not
        // kept.
        EXPECT_EQ(r.boundingRect(&r), (Rect{0, 0, 0, 0}));
        EXPECT_TRUE(rectsOf(r).empty());
        RegionFree(&r);
    }
}

TEST(RegionTest, CoordinatesAreSixteenBit) {
    Region r = boxRegion(40000, 0, 40010, 10);
    // 40000 - 65536 = -25536 and 40010 - 65536 = -25526. Both x edges wrap alike, so the box keeps
    // its width of 10 and only its position changes.
    EXPECT_EQ(r.boundingRect(&r), (Rect{-25536, 0, -25526, 10}));
    RegionFree(&r);
}

TEST(RegionTest, SetBoxesKeepsOrderAndGrowsCapacityOnly) {
    // X server boxes, banded: two in the first band, one below.
    const RegionBox boxes[] = {{0, 0, 4, 2}, {6, 0, 9, 2}, {1, 5, 3, 7}, {0, 8, 2, 9}, {3, 8, 5, 9}};
    const RegionBox extents{0, 0, 9, 9};
    struct Step {
        int n;
        long capacity;
    };
    const Step steps[] = {{3, 3}, {1, 3}, {5, 5}, {0, 5}};
    Region r;
    RegionInit(&r);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.n);
        r.setBoxes(&r, &extents, s.n, boxes);
        EXPECT_EQ(r.xrgn->size, s.capacity);
        EXPECT_EQ(r.xrgn->numRects, s.n);
        const std::vector<Rect> got = rectsOf(r);
        ASSERT_EQ(got.size(), static_cast<size_t>(s.n));
        for (int i = 0; i < s.n; ++i) EXPECT_EQ(got[i], (Rect{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2}));
        EXPECT_EQ(r.boundingRect(&r), (Rect{0, 0, 9, 9}));
    }
    RegionFree(&r);
}

TEST(RegionTest, ListRectsOfEmptyRegionWritesNothing) {
    Region r;
    RegionInit(&r);
    Rect sentinel{7, 7, 7, 7};
    EXPECT_EQ(r.listRects(&r, &sentinel), 0);
    EXPECT_EQ(sentinel, (Rect{7, 7, 7, 7}));
    RegionFree(&r);
}

TEST(RegionTest, SetOperations) {
    // a = (0,0)-(10,10), b = (5,5)-(15,15).
    struct Case {
        const char* name;
        Region (*apply)(Region& a, Region& b);  // the result, or a copy of a for in-place operations
        std::vector<Rect> expected;
    };
    const Case cases[] = {
        {"unite",
         [](Region& a, Region& b) { return a.unite(&a, &b); },
         {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
        {"intersect", [](Region& a, Region& b) { return a.intersect(&a, &b); }, {{5, 5, 10, 10}}},
        {"subtract", [](Region& a, Region& b) { return a.subtract(&a, &b); }, {{0, 0, 10, 5}, {0, 5, 5, 10}}},
        {"includeRegion",
         [](Region& a, Region& b) {
             a.includeRegion(&a, &b);
             return copyOf(a);
         },
         {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
        {"excludeRegion",
         [](Region& a, Region& b) {
             a.excludeRegion(&a, b);
             return copyOf(a);
         },
         {{0, 0, 10, 5}, {0, 5, 5, 10}}},
        {"translate",
         [](Region& a, Region&) {
             const Point d{3, -2};
             a.translate(&a, &d);
             return copyOf(a);
         },
         {{3, -2, 13, 8}}},
        {"clear",
         [](Region& a, Region&) {
             a.clear(&a);
             return copyOf(a);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Region a = boxRegion(0, 0, 10, 10);
        Region b = boxRegion(5, 5, 15, 15);
        Region result = c.apply(a, b);
        EXPECT_EQ(rectsOf(result), c.expected);
        EXPECT_EQ(rectsOf(b), (std::vector<Rect>{{5, 5, 15, 15}}));  // the other operand is only read
        RegionFree(&result);
        RegionFree(&a);
        RegionFree(&b);
    }
}

TEST(RegionTest, RegionWithoutStorageReadsAsEmpty) {
    // What a region whose creation failed looks like: slots, no libX11 region.
    Region broken;
    RegionInit(&broken);
    RegionFree(&broken);
    ASSERT_EQ(broken.xrgn, nullptr);
    Region b = boxRegion(5, 5, 15, 15);
    const Point d{1, 1};
    const RegionBox one{0, 0, 1, 1};

    // With xrgn null the in-place operations have nothing to work on. They must return without
    // touching it, and the queries below must answer as for an empty region.
    broken.setBoxes(&broken, &one, 1, &one);
    broken.includeRegion(&broken, &b);
    broken.translate(&broken, &d);
    broken.clear(&broken);
    EXPECT_TRUE(broken.isEmpty(&broken));
    EXPECT_EQ(RegionNumRects(&broken), 0);
    EXPECT_EQ(broken.boundingRect(&broken), (Rect{0, 0, 0, 0}));

    // A missing operand counts as the empty set on either side: the union is b, the intersection
    // is empty and b minus nothing is b. The results sit in ScopedRegion holders, so only broken
    // and b are freed by hand below.
    ScopedRegion u(broken.unite(&broken, &b));
    ScopedRegion i(b.intersect(&b, &broken));
    ScopedRegion s(b.subtract(&b, &broken));
    EXPECT_EQ(rectsOf(*u.get()), (std::vector<Rect>{{5, 5, 15, 15}}));
    EXPECT_TRUE(i->isEmpty(i.get()));
    EXPECT_EQ(rectsOf(*s.get()), (std::vector<Rect>{{5, 5, 15, 15}}));
    RegionFree(&broken);  // does nothing
    RegionFree(&b);
}

}  // namespace
