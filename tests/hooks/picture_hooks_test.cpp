// The Render wrappers: compositing and glyphs onto windows reported after
// the host drew, onto pixmaps not at all; one report per glyph.
#include "tests/hooks/HooksFixture.h"

namespace {

class PictureHooks : public HooksTest {
protected:
    void SetUp() override {
        HooksTest::SetUp();
        start();
        window = std::make_unique<TestWindow>(200, 100, 300, 200);
        pixmap = x15host::createPixmap(screen(), 64, 64);
        windowPicture.pDrawable = window->drawable();
        pixmapPicture.pDrawable = &pixmap->drawable;
    }
    void TearDown() override {
        x15host::destroyPixmap(pixmap);
        window.reset();
        HooksTest::TearDown();
    }

    static GlyphRec glyph(int w, int h, int x, int y, int xOff) {
        GlyphRec g{};
        g.info = xGlyphInfo{CARD16(w), CARD16(h), INT16(x), INT16(y), INT16(xOff), 0};
        return g;
    }
    void drawGlyphs(PicturePtr dst, INT16 xSrc, INT16 ySrc, std::vector<GlyphListRec> lists,
                    std::vector<GlyphPtr> glyphs) {
        GetPictureScreenIfSet(screen())->Glyphs(PictOpOver, &source, dst, nullptr, xSrc, ySrc, int(lists.size()),
                                                lists.data(), glyphs.data());
    }

    std::unique_ptr<TestWindow> window;
    PixmapPtr pixmap = nullptr;
    PictureRec source{}, windowPicture{}, pixmapPicture{};
};

TEST_F(PictureHooks, CompositeOntoAWindowReportsTheUnclippedRectangle) {
    window->setClip({xRectangle{200, 100, 10, 10}});
    GetPictureScreenIfSet(screen())->Composite(PictOpOver, &source, nullptr, &windowPicture, 0, 0, 0, 0, 10, 20, 400, 30);
    EXPECT_EQ(reports, std::vector<Report>{changed({{210, 120, 610, 150}})});
}

TEST_F(PictureHooks, CompositeOntoAPixmapReportsNothing) {
    GetPictureScreenIfSet(screen())->Composite(PictOpOver, &source, nullptr, &pixmapPicture, 0, 0, 0, 0, 10, 20, 40, 30);
    EXPECT_TRUE(reports.empty());
}

// The pen starts at the destination's origin and moves by the lists'
// offsets and the glyphs' advances; the source position does not move it.
TEST_F(PictureHooks, EveryGlyphIsReportedOnItsOwn) {
    GlyphRec a = glyph(8, 10, 1, 9, 9), b = glyph(6, 7, 0, 7, 7), c = glyph(5, 12, -1, 10, 6);
    drawGlyphs(&windowPicture, 37, -5, {GlyphListRec{20, 30, 2, nullptr}, GlyphListRec{100, 5, 1, nullptr}},
               {&a, &b, &c});
    EXPECT_EQ(reports, (std::vector<Report>{
                           changed({{219, 121, 227, 131}}),  // pen (20, 30)
                           changed({{229, 123, 235, 130}}),  // pen (29, 30)
                           changed({{337, 125, 342, 137}}),  // pen (36 + 100, 35)
                       }));
}

TEST_F(PictureHooks, GlyphsOntoAPixmapOrWithoutListsReportNothing) {
    GlyphRec a = glyph(8, 10, 1, 9, 9);
    drawGlyphs(&pixmapPicture, 0, 0, {GlyphListRec{20, 30, 1, nullptr}}, {&a});
    drawGlyphs(&windowPicture, 0, 0, {}, {});
    EXPECT_TRUE(reports.empty());
}

}  // namespace
