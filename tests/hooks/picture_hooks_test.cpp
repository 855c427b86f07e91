// SPDX-License-Identifier: MIT
// The Render wrappers: compositing and glyphs onto windows reported after
// the host drew, onto pixmaps not at all; one report per glyph.
#include "tests/hooks/HooksFixture.h"
#include "x15host/render.h"

namespace {

class PictureHooks : public HooksTest {
protected:
    void SetUp() override {
        HooksTest::SetUp();
        start();
        window = std::make_unique<TestWindow>(200, 100, 300, 200);
        pixmap = x15host::createPixmap(screen(), 64, 64);
        source = x15host::createSolidPicture(0xFF804020);
        onWindow = x15host::createPicture(window->drawable());
        onPixmap = x15host::createPicture(&pixmap->drawable);
        ASSERT_TRUE(source && onWindow && onPixmap);
    }
    void TearDown() override {
        for (PicturePtr p : {source, onWindow, onPixmap}) x15host::freePicture(p);
        x15host::destroyPixmap(pixmap);
        window.reset();
        HooksTest::TearDown();
    }

    static GlyphPtr glyph(int w, int h, int x, int y, int xOff) {
        return x15host::createGlyph(w, h, x, y, xOff, 0, std::vector<uint8_t>(size_t(w * h), 0xFF));
    }

    std::unique_ptr<TestWindow> window;
    PixmapPtr pixmap = nullptr;
    PicturePtr source = nullptr, onWindow = nullptr, onPixmap = nullptr;
};

TEST_F(PictureHooks, CompositeOntoAWindowReportsTheRectangleUnclippedByTheWindow) {
    window->setClip({xRectangle{200, 100, 10, 10}});
    EXPECT_EQ(x15host::composite(PictOpOver, source, nullptr, onWindow, 0, 0, 0, 0, 10, 20, 400, 30), Success);
    EXPECT_EQ(reports, std::vector<Report>{changed({{210, 120, 610, 150}})});
}

// A window partly past the screen's edges: what is drawn on the screen is
// reported, a glyph wholly off it not at all.
TEST_F(PictureHooks, DrawingPastTheScreensEdgesIsReportedOnTheScreen) {
    const short bottom = screen()->height;
    TestWindow offEdge(-50, short(bottom - 60), 300, 200);
    PicturePtr picture = x15host::createPicture(offEdge.drawable());
    x15host::composite(PictOpOver, source, nullptr, picture, 0, 0, 0, 0, 0, 0, 300, 200);
    EXPECT_EQ(reports, std::vector<Report>{changed({{0, short(bottom - 60), 250, bottom}})});
    reports.clear();
    GlyphPtr a = glyph(8, 10, 0, 0, 30);
    x15host::compositeGlyphs(PictOpOver, source, picture, nullptr, 0, 0, {{60, 40, {a, a}}, {-100, 0, {a}}});
    EXPECT_EQ(reports, (std::vector<Report>{changed({{10, short(bottom - 20), 18, short(bottom - 10)}}),
                                            changed({{40, short(bottom - 20), 48, short(bottom - 10)}})}));
    x15host::freeGlyph(a);
    x15host::freePicture(picture);
}

TEST_F(PictureHooks, CompositeOntoAPixmapReportsNothing) {
    x15host::composite(PictOpOver, source, nullptr, onPixmap, 0, 0, 0, 0, 10, 20, 40, 30);
    EXPECT_TRUE(reports.empty());
}

// The pen starts at the destination's origin and moves by the lists'
// offsets and the glyphs' advances; the source position does not move it.
TEST_F(PictureHooks, EveryGlyphIsReportedOnItsOwnWhereItIsDrawn) {
    GlyphPtr a = glyph(8, 10, 1, 9, 9), b = glyph(6, 7, 0, 7, 7), c = glyph(5, 12, -1, 10, 6);
    x15host::compositeGlyphs(PictOpOver, source, onWindow, nullptr, 37, -5, {{20, 30, {a, b}}, {100, 5, {c}}});
    EXPECT_EQ(reports, (std::vector<Report>{
                           changed({{219, 121, 227, 131}}),  // pen (20, 30)
                           changed({{229, 123, 235, 130}}),  // pen (29, 30)
                           changed({{337, 125, 342, 137}}),  // pen (36 + 100, 35)
                       }));
    EXPECT_EQ(x15host::readPixel(219, 121) & 0xFFFFFF, 0x804020u) << "drawn where reported";
    for (GlyphPtr g : {a, b, c}) x15host::freeGlyph(g);
}

TEST_F(PictureHooks, GlyphsOntoAPixmapOrWithoutListsReportNothing) {
    GlyphPtr a = glyph(8, 10, 1, 9, 9);
    x15host::compositeGlyphs(PictOpOver, source, onPixmap, nullptr, 0, 0, {{20, 30, {a}}});
    x15host::compositeGlyphs(PictOpOver, source, onWindow, nullptr, 0, 0, {});
    EXPECT_TRUE(reports.empty());
    x15host::freeGlyph(a);
}

}  // namespace
