// SPDX-License-Identifier: MIT
// The tracker of changed and copied areas.
#include <gtest/gtest.h>

#include "region/UpdateTracker.h"
#include "tests/pipeline/TestRects.h"

namespace {

struct TrackerTest : testing::Test {
    SimpleUpdateTracker t{};
    void SetUp() override { SimpleUpdateTrackerInit(&t); }
    void TearDown() override { SimpleUpdateTrackerFree(&t); }

    // The region is released when the helper returns, so the tracker has to take over the pixels
    // during the call and must not keep the pointer.
    void add(int x1, int y1, int x2, int y2) {
        ScopedRegion r(boxRegion(x1, y1, x2, y2));
        t.addChanged(&t, r.get());
    }
    void copy(int x1, int y1, int x2, int y2, Point delta) {
        ScopedRegion r(boxRegion(x1, y1, x2, y2));
        // The delta is a local parameter and, like the region, is gone once this returns.
        t.addCopied(&t, r.get(), &delta);
    }
    // Pixels that changed and copied together cover.
    std::vector<Rect> covered() {
        ScopedRegion all(t.changed.unite(&t.changed, &t.copied));
        return rectsOf(*all.get());
    }
};

TEST_F(TrackerTest, ChangesAccumulateUntilClear) {
    EXPECT_TRUE(t.isEmpty(&t));
    add(3, 3, 3, 9);  // empty
    EXPECT_TRUE(t.isEmpty(&t));

    add(0, 0, 4, 4);
    add(10, 0, 12, 4);
    EXPECT_FALSE(t.isEmpty(&t));
    EXPECT_EQ(rectsOf(t.changed), (std::vector<Rect>{{0, 0, 4, 4}, {10, 0, 12, 4}}));

    t.clear(&t);
    EXPECT_TRUE(t.isEmpty(&t));
}

TEST_F(TrackerTest, CopyWithoutCopyTrackingIsAChange) {
    add(0, 0, 4, 4);
    // The plain SimpleUpdateTrackerInit leaves copy tracking off, so the destination joins changed
    // and neither copied nor the delta is touched.
    copy(20, 20, 30, 30, Point{5, 0});
    EXPECT_EQ(rectsOf(t.changed), (std::vector<Rect>{{0, 0, 4, 4}, {20, 20, 30, 30}}));
    EXPECT_TRUE(t.copied.isEmpty(&t.copied));
    EXPECT_EQ(t.copyDelta.x, 0);
    EXPECT_EQ(t.copyDelta.y, 0);
}

TEST_F(TrackerTest, GetUpdateClipsWithoutClearing) {
    add(0, 0, 4, 4);
    UpdateInfo info{};  // getUpdate fills the regions without releasing what they held

    ScopedRegion missing(boxRegion(50, 50, 60, 60));
    t.getUpdate(&t, &info, *missing.get());
    EXPECT_TRUE(info.changed.isEmpty(&info.changed));
    EXPECT_TRUE(info.copied.isEmpty(&info.copied));
    // Asking for an update only reads the tracker; the change stays until clear is called.
    EXPECT_EQ(rectsOf(t.changed), (std::vector<Rect>{{0, 0, 4, 4}}));
    // Released before info is used again, because the next getUpdate would overwrite these regions
    // and leak them.
    UpdateInfoFree(&info);

    ScopedRegion partial(boxRegion(2, 2, 10, 10));
    t.getUpdate(&t, &info, *partial.get());
    EXPECT_EQ(rectsOf(info.changed), (std::vector<Rect>{{2, 2, 4, 4}}));
    UpdateInfoFree(&info);
}

struct CopyTrackingTest : TrackerTest {
    // Replaces the base SetUp, so t is initialised just once, with copy tracking on; the inherited
    // TearDown still frees it.
    void SetUp() override { SimpleUpdateTrackerInitA(&t, true); }
};

TEST_F(CopyTrackingTest, ChangedAndCopiedCoverEveryCopyDestination) {
    struct Step {
        Rect dest;
        Point delta;
        std::vector<Rect> covered;  // changed and copied together afterwards
    };
    const Step steps[] = {
        {{0, 0, 0, 0}, {1, 1}, {{40, 40, 44, 44}}},                    // an empty copy: nothing happens
        {{0, 0, 10, 10}, {5, 0}, {{0, 0, 10, 10}, {40, 40, 44, 44}}},  // the first copy is tracked
        {{20, 0, 30, 10}, {0, 5}, {{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 40, 44, 44}}},  // a second: a change
    };
    add(40, 40, 44, 44);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.dest);
        copy(s.dest.x1, s.dest.y1, s.dest.x2, s.dest.y2, s.delta);
        EXPECT_EQ(covered(), s.covered);
    }
    EXPECT_EQ(rectsOf(t.copied), (std::vector<Rect>{{0, 0, 10, 10}}));
    EXPECT_EQ(t.copyDelta.x, 5);

    // isEmpty after clear, with the delta left as it was.
    t.clear(&t);
    EXPECT_TRUE(t.isEmpty(&t));
    EXPECT_EQ(t.copyDelta.x, 5);
}

TEST_F(CopyTrackingTest, CopyOfChangedPixelsCarriesTheChange) {
    add(0, 0, 4, 4);
    copy(2, 0, 12, 4, Point{2, 0});  // source (0,0)-(10,4) holds the changed (0,0)-(4,4)
    // The source is the destination shifted back by the delta. The changed (0,0)-(4,4) lands on
    // (2,0)-(6,4), and those pixels cannot be had by copying old content, so they count as changed
    // too: together (0,0)-(6,4).
    EXPECT_EQ(rectsOf(t.changed), (std::vector<Rect>{{0, 0, 6, 4}}));
    EXPECT_EQ(covered(), (std::vector<Rect>{{0, 0, 12, 4}}));
}

}  // namespace
