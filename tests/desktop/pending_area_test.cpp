// SPDX-License-Identifier: MIT
// The deferred mode's pending area: reports merged into a few boxes whose
// bounding box is always that of the reports.
#include <gtest/gtest.h>

#include <vector>

#include "desktop/PendingArea.h"

static bool operator==(const Rect& a, const Rect& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

namespace {

std::vector<Rect> listed(ravix::PendingArea& area) {
    ScopedRegion region;
    area.moveInto(region.get());
    std::vector<Rect> rects(size_t(RegionNumRects(region.get())));
    region->listRects(region.get(), rects.data());
    return rects;
}

TEST(PendingArea, ReportsJoinWhatTheyMeetAndKeepTheirBoundingBox) {
    struct Case {
        const char* name;
        std::vector<Rect> reports;
        std::vector<Rect> region;  // the tracker's region afterwards, banded
    } const cases[] = {
        {"nothing", {}, {}},
        {"an empty report", {{5, 5, 5, 9}}, {}},
        {"one report", {{10, 10, 20, 20}}, {{10, 10, 20, 20}}},
        {"one inside another", {{0, 0, 100, 100}, {10, 10, 20, 20}}, {{0, 0, 100, 100}}},
        {"touching reports join", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
        {"far apart stay apart", {{0, 0, 10, 10}, {500, 500, 510, 510}}, {{0, 0, 10, 10}, {500, 500, 510, 510}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ravix::PendingArea area;
        for (const Rect& r : c.reports) area.add(r);
        EXPECT_EQ(listed(area), c.region);
        EXPECT_TRUE(area.empty());
    }
}

// Once every box is taken, a report far from all of them widens the box it
// grows least (the last one, reaching down to it), and the area's bounding
// box stays that of the reports.
TEST(PendingArea, AFullAreaWidensTheBoxThatGrowsLeast) {
    ravix::PendingArea area;
    for (int i = 0; i < ravix::PendingArea::kBoxes; ++i) area.add(Rect{i * 100, 0, i * 100 + 10, 10});
    area.add(Rect{705, 20, 715, 30});
    const std::vector<Rect> rects = listed(area);
    uint32_t covered = 0;
    Rect bounds{0, 0, 0, 0};
    for (const Rect& r : rects) {
        covered += ::area(r);
        bounds = union_boundary(bounds, r);
    }
    EXPECT_TRUE((bounds == Rect{0, 0, 715, 30}));
    EXPECT_EQ(covered, 7u * 100u + 15u * 30u) << "seven boxes as they were, the last one widened";
}

}  // namespace
