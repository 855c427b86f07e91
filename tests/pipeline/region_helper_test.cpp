// SPDX-License-Identifier: MIT
// The drawing hooks' holder of an X server region, and loading a Region
// from an X server region.
#include <gtest/gtest.h>

#include <vector>

#include "region/RegionHelper.h"
#include "tests/pipeline/TestRects.h"

namespace {

// SetUp fills the helper before each test and TearDown frees whatever region the test left in it,
// so a test need not free h itself.
struct HelperTest : testing::Test {
    RegionHelper h{};
    ScreenRec screen{};
    void SetUp() override { RegionHelperInit(&h); }
    void TearDown() override { RegionHelperFree(&h); }
};

TEST_F(HelperTest, BoxWithoutPixelsIsTheSharedEmptyRegion) {
    BoxRec zeroWidth{4, 4, 4, 9};
    BoxRec zeroHeight{4, 4, 9, 4};
    BoxRec inverted{9, 9, 4, 4};
    // A null pointer and an inverted box are treated like a box of zero width or height.
    BoxPtr boxes[] = {nullptr, &zeroWidth, &zeroHeight, &inverted};
    for (BoxPtr b : boxes) {
        h.initBox(&h, &screen, b, 0);
        EXPECT_EQ(h.pScreen, &screen);
        EXPECT_EQ(h.reg, &h.regionRec);
        // In the X server's region record, a data pointer to miEmptyData marks an empty region, a
        // null pointer marks a region of one box held in the extents, and other values point to an
        // allocated list of boxes.
        EXPECT_EQ(h.regionRec.data, &miEmptyData);
        EXPECT_FALSE(REGION_NOTEMPTY(h.reg));
        RegionHelperFree(&h);
        // The shared empty data is never freed nor detached.
        EXPECT_EQ(h.regionRec.data, &miEmptyData);
        // The size of 0 tells the server's region code that there is no storage to free, so this
        // shared record has to stay unchanged across the whole process.
        EXPECT_EQ(miEmptyData.size, 0);
    }
}

TEST_F(HelperTest, OneBoxRegionOwnsNothing) {
    BoxRec b{1, 2, 30, 40};
    h.initBox(&h, &screen, &b, 0);
    // A single box fits in the extents, so nothing is allocated.
    EXPECT_EQ(h.regionRec.data, nullptr);
    EXPECT_EQ(h.regionRec.extents.x2, 30);
    EXPECT_EQ(REGION_NUM_RECTS(h.reg), 1);

    // setBox keeps the screen.
    h.setBox(&h, nullptr);
    EXPECT_EQ(h.pScreen, &screen);
    EXPECT_FALSE(REGION_NOTEMPTY(h.reg));
}

TEST_F(HelperTest, CopyAndRectsHoldTheirOwnRegions) {
    // An xRectangle holds x, y, width and height, not two corners: the second one spans x 20 to
    // 25, which is where the extents' x2 of 25 below comes from.
    xRectangle rects[] = {{0, 0, 10, 10}, {20, 0, 5, 10}};
    h.initRects(&h, &screen, 2, rects);
    ASSERT_NE(h.reg, nullptr);
    // initRects points reg at a separately made region, while initCopy below copies the boxes into
    // the helper's own regionRec.
    EXPECT_NE(h.reg, &h.regionRec);
    EXPECT_EQ(REGION_NUM_RECTS(h.reg), 2);

    RegionHelper copy{};
    RegionHelperInit(&copy);
    copy.initCopy(&copy, &screen, h.reg);
    EXPECT_EQ(copy.reg, &copy.regionRec);
    EXPECT_EQ(REGION_NUM_RECTS(copy.reg), 2);
    EXPECT_EQ(copy.regionRec.extents.x2, 25);
    RegionHelperFree(&copy);
    // The copy owned its list of two boxes; freeing it also clears the pointer, so a second free
    // finds nothing to release.
    EXPECT_EQ(copy.regionRec.data, nullptr);
}

TEST_F(HelperTest, InitScreenHoldsNoRegion) {
    h.initScreen(&h, &screen);
    EXPECT_EQ(h.pScreen, &screen);
    EXPECT_EQ(h.reg, nullptr);
}

TEST(RegionFromServerTest, TakesDataBoxesOrTheExtents) {
    xRectangle rects[] = {{0, 0, 10, 4}, {20, 0, 5, 4}, {2, 10, 3, 3}};
    RegionPtr banded = miRectsToRegion(3, rects, CT_NONE);
    BoxRec single{5, 6, 7, 8};
    // With null data there is no list of boxes to read, so the one rectangle has to come from the
    // extents.
    RegionRec oneBox{single, nullptr};

    struct Case {
        const RegionRec* server;
        std::vector<Rect> expected;
    };
    const Case cases[] = {
        {banded, {{0, 0, 10, 4}, {20, 0, 25, 4}, {2, 10, 5, 13}}},
        {&oneBox, {{5, 6, 7, 8}}},
    };
    for (const Case& c : cases) {
        ScopedRegion r;
        RegionSetFromServer(r.get(), c.server);
        // The buffer is sized by RegionNumRects before the call, then cut to the number of
        // rectangles listRects reports as written.
        std::vector<Rect> got(RegionNumRects(r.get()));
        got.resize(r->listRects(r.get(), got.data()));
        EXPECT_EQ(got, c.expected);
        const BoxRec& e = c.server->extents;
        EXPECT_EQ(r->boundingRect(r.get()), (Rect{e.x1, e.y1, e.x2, e.y2}));
    }
    // Only banded was allocated by the server's region code; oneBox lives on the stack.
    miRegionDestroy(banded);
}

}  // namespace
