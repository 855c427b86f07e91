// SPDX-License-Identifier: MIT
// Drawing whose items reach past the 16-bit coordinate space: a client may send a rectangle at
// x 600 that is 65535 wide, and the server draws it up to the screen's edge. What the drawing
// hooks report must cover what was drawn. The random-input run found these four computed with
// 16-bit wrap-around (the bounding box of six or more items, PolyRectangle's edge rectangles,
// CopyArea's boxes, PolyPoint's box), so the drawn pixels never reached the dongle.
#include <functional>

#include "tests/support/MirrorRig.h"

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

using PastTheCoordinateSpace = rig::MirrorCases<WideCase>;

TEST_P(PastTheCoordinateSpace, WhatIsDrawnIsSent) {
    GetParam().draw(mirror, mirror.gcWith(0x00FFFFFF));
    EXPECT_EQ(mirror.pictureDifference(), "");
}

INSTANTIATE_TEST_SUITE_P(Hooks, PastTheCoordinateSpace, testing::ValuesIn(kWide),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
