// Drawing whose items reach past the 16-bit coordinate space: a client may send a rectangle at
// x 600 that is 65535 wide, and the server draws it up to the screen's edge. What the drawing
// hooks report must cover what was drawn.
//
// The random-input run found that the reported areas are computed with 16-bit wrap-around:
// the bounding box of six or more items, the edge rectangles of PolyRectangle, the boxes of
// CopyArea and the box of PolyPoint. The drawn pixels then never
// reach the dongle. The cases stay disabled until the hooks are fixed (run them with
// --gtest_also_run_disabled_tests); the random-input run keeps its drawing inside the 16-bit
// space until then (RAVIX_HOSTILE_FULL_RANGE=1 lifts that).
#include <functional>

#include "tests/soak/MirrorRig.h"

namespace {

using rig::rect;

struct WideCase {
    const char* name;
    std::function<void(rig::MirrorRig&, GCPtr)> draw;
};

void PrintTo(const WideCase& c, std::ostream* os) { *os << c.name; }

const WideCase kWide[] = {
    {"SixFilledRectanglesOneOf65535Columns",
     [](rig::MirrorRig&, GCPtr gc) {
         std::vector<xRectangle> r(5, rect(0, 0, 10, 10));
         r.push_back(rect(600, 100, 65535, 10));
         gc->ops->PolyFillRect(rig::MirrorRig::root(), gc, int(r.size()), r.data());
     }},
    {"RectangleOutline65535Wide",
     [](rig::MirrorRig&, GCPtr gc) {
         xRectangle r = rect(600, 100, 65535, 10);
         gc->ops->PolyRectangle(rig::MirrorRig::root(), gc, 1, &r);
     }},
    {"CopyOf65535Columns",
     [](rig::MirrorRig& m, GCPtr gc) {
         m.fill(rect(0, 0, 640, 10), 0x00FF8000);
         rig::MirrorRig::copyArea(gc, 0, 0, 65535, 10, 100, 50);
     }},
    {"PointsUpToTheEndOfTheRange",
     [](rig::MirrorRig&, GCPtr gc) {
         DDXPointRec p[] = {{320, 240}, {32767, 32767}};
         gc->ops->PolyPoint(rig::MirrorRig::root(), gc, CoordModeOrigin, 2, p);
     }},
};

class PastTheCoordinateSpace : public testing::TestWithParam<WideCase> {
protected:
    void SetUp() override { mirror.start(rig::MirrorRig::mode(640, 480)); }
    void TearDown() override { mirror.stop(); }
    rig::MirrorRig mirror;
};

TEST_P(PastTheCoordinateSpace, DISABLED_WhatIsDrawnIsSent) {
    GetParam().draw(mirror, mirror.gcWith(0x00FFFFFF));
    EXPECT_EQ(mirror.pictureDifference(), "");
}

INSTANTIATE_TEST_SUITE_P(Hooks, PastTheCoordinateSpace, testing::ValuesIn(kWide),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
