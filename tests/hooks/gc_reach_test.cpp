// SPDX-License-Identifier: MIT
// The GC operations reported by the bounding area of what they can touch:
// spans, plane copies, lines with their width, caps and joins, arcs,
// polygons, text from the font's extents, glyphs and pushed pixels.
#include <functional>

#include "tests/hooks/HooksFixture.h"

namespace {

xRectangle rect(int x, int y, int w, int h) { return xRectangle{INT16(x), INT16(y), CARD16(w), CARD16(h)}; }

// A font whose characters are 6 to 8 pixels wide, reach from one pixel left
// of the pen to 7 right of it, 10 up and 3 down; the font's own ascent and
// descent are smaller.
FontRec testFont() {
    FontRec f{};
    // The values are left bearing, right bearing, advance, ascent and descent. Text takes its left
    // reach from the minimum, -1, and the rest from the maximum.
    f.info.minbounds = xCharInfo{-1, 2, 6, 2, 0, 0};
    f.info.maxbounds = xCharInfo{1, 7, 8, 10, 3, 0};
    // Smaller than the characters' own 10 and 3, so a box built from the wrong pair shows: text at
    // y 120 must span 110 to 123, not 111 to 122.
    f.info.fontAscent = 9;
    f.info.fontDescent = 2;
    return f;
}

// An empty expected list means no report at all. The draw functions change the GC after it was
// validated, so the hooks must read width, caps and font at the time of the call.
struct ReachCase {
    const char* name;
    std::function<void(DrawablePtr, GCPtr)> draw;
    Boxes expected;  // in screen coordinates; the window is at (100, 100)
};
std::ostream& operator<<(std::ostream& os, const ReachCase& c) { return os << c.name; }

void polyline(DrawablePtr d, GCPtr gc, int mode, std::vector<DDXPointRec> pts) {
    gc->ops->Polylines(d, gc, mode, int(pts.size()), pts.data());
}

const ReachCase kReachCases[] = {
    {"SpansRelativeToTheDrawable",
     [](DrawablePtr d, GCPtr gc) {
         DDXPointRec p[] = {{1, 2}, {3, 4}, {0, 10}};
         int w[] = {5, 2, 1};
         gc->ops->FillSpans(d, gc, 3, p, w, 0);
     },
     unionOf({rect(101, 102, 5, 1), rect(103, 104, 2, 1), rect(100, 110, 1, 1)})},
    {"SpansAlreadyOnTheScreen",
     [](DrawablePtr d, GCPtr gc) {
         // With miTranslate set, the spans are in screen coordinates already; adding the window's
         // origin again would give 250 instead of 150.
         gc->miTranslate = 1;
         DDXPointRec p{150, 150};
         int w = 4;
         gc->ops->FillSpans(d, gc, 1, &p, &w, 0);
     },
     {{150, 150, 154, 151}}},
    {"SixSpansAsTheirBoundingBox",
     [](DrawablePtr d, GCPtr gc) {
         std::vector<DDXPointRec> p;
         std::vector<int> w;
         // The last span starts at (5, 10), so the box ends at 100 + 5 + 3 = 108 and 100 + 10 + 1
         // = 111.
         for (int i = 0; i < 6; ++i) p.push_back(DDXPointRec{short(i), short(2 * i)}), w.push_back(3);
         std::vector<char> bits(6 * 32 * 4);  // each span starts on a 32-pixel boundary
         gc->ops->SetSpans(d, gc, bits.data(), p.data(), w.data(), 6, 0);
     },
     {{100, 100, 108, 111}}},
    {"PlaneCopyDestination",
     [](DrawablePtr d, GCPtr gc) { gc->ops->CopyPlane(d, d, gc, 0, 0, 30, 40, 10, 20, 1); },
     {{110, 120, 140, 160}}},
    {"ThinLine",
     [](DrawablePtr d, GCPtr gc) {
         polyline(d, gc, CoordModeOrigin, {{0, 0}, {10, 5}});
     },
     {{100, 100, 111, 106}}},
    {"WideLineReachesHalfItsWidth",
     [](DrawablePtr d, GCPtr gc) {
         gc->lineWidth = 4;
         gc->capStyle = CapButt;
         polyline(d, gc, CoordModeOrigin, {{10, 10}, {20, 15}});
     },
     {{107, 107, 124, 119}}},
    {"ProjectingCapsReachFurther",
     [](DrawablePtr d, GCPtr gc) {
         gc->lineWidth = 4;
         gc->capStyle = CapProjecting;
         polyline(d, gc, CoordModeOrigin, {{10, 10}, {20, 15}});
     },
     {{105, 105, 126, 121}}},
    {"MiterJoinsReachFarthest",
     [](DrawablePtr d, GCPtr gc) {
         gc->lineWidth = 2;
         polyline(d, gc, CoordModePrevious, {{30, 30}, {10, 0}, {-10, 2}});
     },
     {{118, 118, 153, 145}}},
    {"ThinArcInsideItsBox",
     [](DrawablePtr d, GCPtr gc) {
         xArc a{10, 10, 20, 10, 0, 360 * 64};
         gc->ops->PolyArc(d, gc, 1, &a);
     },
     {{110, 110, 131, 121}}},
    {"WideArc",
     [](DrawablePtr d, GCPtr gc) {
         gc->lineWidth = 6;
         xArc a{10, 10, 20, 10, 0, 360 * 64};
         gc->ops->PolyArc(d, gc, 1, &a);
     },
     {{106, 106, 135, 125}}},
    {"FilledArcs",
     [](DrawablePtr d, GCPtr gc) {
         xArc a[] = {{10, 10, 20, 10, 0, 90 * 64}, {50, 50, 4, 4, 0, 360 * 64}};
         gc->ops->PolyFillArc(d, gc, 2, a);
     },
     unionOf({rect(110, 110, 21, 11), rect(150, 150, 5, 5)})},
    {"Polygon",
     [](DrawablePtr d, GCPtr gc) {
         DDXPointRec p[] = {{0, 0}, {20, 0}, {10, 15}};
         gc->ops->FillPolygon(d, gc, 0, CoordModeOrigin, 3, p);
     },
     {{100, 100, 121, 116}}},
    {"Text8FromTheFontsExtents",
     [](DrawablePtr d, GCPtr gc) {
         char s[] = "abcd";
         EXPECT_EQ(gc->ops->PolyText8(d, gc, 5, 20, 4, s), 5) << "the host's result";
     },
     {{104, 110, 144, 123}}},
    {"Text16",
     [](DrawablePtr d, GCPtr gc) {
         unsigned short s[] = {1, 2, 3, 4};
         gc->ops->PolyText16(d, gc, 5, 20, 4, s);
     },
     {{104, 110, 144, 123}}},
    {"ImageText8",
     [](DrawablePtr d, GCPtr gc) {
         char s[] = "abcd";
         gc->ops->ImageText8(d, gc, 5, 20, 4, s);
     },
     {{104, 110, 144, 123}}},
    {"ImageText16",
     [](DrawablePtr d, GCPtr gc) {
         unsigned short s[] = {1, 2, 3, 4};
         gc->ops->ImageText16(d, gc, 5, 20, 4, s);
     },
     {{104, 110, 144, 123}}},
    {"TextWithoutAFontTouchesNothing",
     [](DrawablePtr d, GCPtr gc) {
         gc->font = nullptr;
         char s[] = "abcd";
         gc->ops->PolyText8(d, gc, 5, 20, 4, s);
     },
     {}},
    {"GlyphsFromTheirOwnMetrics",
     [](DrawablePtr d, GCPtr gc) {
         CharInfoRec a{{-2, 5, 6, 8, 1, 0}, nullptr}, b{{0, 9, 7, 11, 4, 0}, nullptr};
         CharInfoPtr glyphs[] = {&a, &b};
         gc->ops->PolyGlyphBlt(d, gc, 10, 30, 2, glyphs, nullptr);
     },
     {{108, 119, 125, 134}}},
    {"ImageGlyphsWithTheFontsRows",
     [](DrawablePtr d, GCPtr gc) {
         CharInfoRec a{{1, 3, 4, 1, 0, 0}, nullptr};
         CharInfoPtr glyphs[] = {&a, &a};
         gc->ops->ImageGlyphBlt(d, gc, 10, 30, 2, glyphs, nullptr);
     },
     {{110, 121, 118, 132}}},
    {"PushedPixels",
     [](DrawablePtr d, GCPtr gc) {
         PixmapPtr bitmap = x15host::createPixmap(d->pScreen, 10, 12, 1);
         gc->ops->PushPixels(gc, bitmap, d, 10, 12, 5, 6);
         x15host::destroyPixmap(bitmap);
     },
     {{105, 106, 115, 118}}},
    {"KeptToTheWindow",
     [](DrawablePtr d, GCPtr gc) {
         polyline(d, gc, CoordModeOrigin, {{-50, 10}, {500, 10}});
     },
     {{100, 110, 400, 111}}},
};

class ReachRule : public HooksTest, public testing::WithParamInterface<ReachCase> {};

TEST_P(ReachRule, ReportsWhatTheOperationCanTouch) {
    start();
    TestWindow w(100, 100, 300, 200);
    FontRec font = testFont();
    GCHandle gc = gcFor(w.drawable());
    gc->font = &font;
    GetParam().draw(w.drawable(), gc.get());
    const Boxes& area = GetParam().expected;
    // No expected area must mean no report, which differs from a report with an empty list of
    // boxes.
    EXPECT_EQ(reports, area.empty() ? std::vector<Report>{} : std::vector<Report>{changed(area)});
    // The font is a local of this test, so it is taken out before the GC is freed, which would
    // otherwise release it as a font of the server.
    gc->font = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Ops, ReachRule, testing::ValuesIn(kReachCases),
                         [](const testing::TestParamInfo<ReachCase>& i) { return std::string(i.param.name); });

}  // namespace
