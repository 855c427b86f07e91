// SPDX-License-Identifier: MIT
// Render: pictures on windows and pixmaps, Composite with solid and pixmap
// sources and an a8 mask, Glyphs with and without a mask format, all
// through the picture screen's members; and a screen without Render.
#include "x15host/render.h"
#include "draw_fixture.h"

namespace {

using x15host::composite;
using x15host::compositeGlyphs;

class Render : public DrawTest {
protected:
    // Static, because the wrappers put into the picture screen are plain function pointers and
    // can't capture the test.
    static int composites, glyphCalls;
    static CompositeProcPtr hostComposite;
    static GlyphsProcPtr hostGlyphs;

    // Starts a screen with Render and wraps its Composite and Glyphs members. It must run once for
    // each screen: on the same picture screen again it would save the wrappers as the host's
    // functions, and they would call themselves without end.
    void startRender(int depth = 24) {
        x15host::Config c;
        c.modeWidth = 16;
        c.modeHeight = 16;
        c.depth = depth;
        c.render = true;
        startWith(c);
        // Counting wrappers in the members, as a module would put them.
        PictureScreenPtr ps = GetPictureScreenIfSet(screen());
        ASSERT_NE(ps, nullptr);
        composites = glyphCalls = 0;
        hostComposite = ps->Composite;
        hostGlyphs = ps->Glyphs;
        ps->Composite = [](CARD8 op, PicturePtr s, PicturePtr m, PicturePtr d, INT16 xs, INT16 ys, INT16 xm, INT16 ym,
                           INT16 xd, INT16 yd, CARD16 w, CARD16 h) {
            ++composites;
            hostComposite(op, s, m, d, xs, ys, xm, ym, xd, yd, w, h);
        };
        ps->Glyphs = [](CARD8 op, PicturePtr s, PicturePtr d, PictFormatPtr f, INT16 xs, INT16 ys, int n,
                        GlyphListPtr l, GlyphPtr* g) {
            ++glyphCalls;
            hostGlyphs(op, s, d, f, xs, ys, n, l, g);
        };
    }
    static PicturePtr rootPicture() { return x15host::createPicture(&root()->drawable); }
};
int Render::composites, Render::glyphCalls;
CompositeProcPtr Render::hostComposite;
GlyphsProcPtr Render::hostGlyphs;

TEST_F(Render, ScreenWithoutRenderRefusesTheRequests) {
    start(16, 16);
    EXPECT_EQ(GetPictureScreenIfSet(screen()), nullptr);
    // A picture can be made even on a screen without Render; it is the drawing requests that
    // answer BadRequest.
    PicturePtr dst = rootPicture();
    ASSERT_NE(dst, nullptr);
    EXPECT_EQ(composite(PictOpSrc, x15host::createSolidPicture(0xFFFFFFFF), nullptr, dst, 0, 0, 0, 0, 0, 0, 4, 4),
              BadRequest);
    EXPECT_EQ(compositeGlyphs(PictOpOver, dst, dst, nullptr, 0, 0, {}), BadRequest);
}

// The source is 32-bit ARGB whatever the screen's depth, while background and expected are raw
// pixels in the screen's own format.
struct PixelCase {
    const char* name;
    int depth;
    CARD8 op;
    uint32_t background, source;  // screen pixel, premultiplied ARGB
    uint32_t expected;            // screen pixel
};

TEST_F(Render, SolidCompositePixels) {
    const std::vector<PixelCase> cases = {
        {"Src replaces", 24, PictOpSrc, 0x123456, 0xFF00FF00, 0x00FF00},
        {"Over opaque replaces", 24, PictOpOver, 0xFFFFFF, 0xFF0000FF, 0x0000FF},
        {"Over half red on black", 24, PictOpOver, 0x000000, 0x80800000, 0x800000},
        {"Over half red on white", 24, PictOpOver, 0xFFFFFF, 0x80800000, 0xFF7F7F},
        {"Over transparent keeps", 24, PictOpOver, 0x123456, 0x00000000, 0x123456},
        {"Src at 5-6-5", 16, PictOpSrc, 0x0000, 0xFFFF0000, 0xF800},
        {"Src at 3-3-2", 8, PictOpSrc, 0x00, 0xFF0000FF, 0x03},
    };
    for (const PixelCase& k : cases) {
        SCOPED_TRACE(k.name);
        x15host::close();
        startRender(k.depth);
        x15host::fillFramebuffer(0, 0, 16, 16, k.background);
        ASSERT_EQ(
            composite(k.op, x15host::createSolidPicture(k.source), nullptr, rootPicture(), 0, 0, 0, 0, 2, 3, 4, 2),
            Success);
        EXPECT_EQ(x15host::readPixel(2, 3), k.expected);
        EXPECT_EQ(x15host::readPixel(5, 4), k.expected);
        EXPECT_EQ(x15host::readPixel(6, 4), k.background) << "outside the rectangle";
        EXPECT_EQ(composites, 1);
    }
}

// A window picture draws only where the window shows; a pixmap source is
// read at its own coordinates, an a8 mask scales it.
TEST_F(Render, WindowDestinationsPixmapSourcesAndMasks) {
    startRender();
    WindowPtr w = x15host::createWindow(root(), 2, 2, 8, 4);
    // Covers screen columns 6 to 9, so of the window at (2, 2) only columns 2 to 5 show.
    WindowPtr above = x15host::createWindow(root(), 6, 0, 4, 16);
    x15host::mapWindow(w);
    x15host::mapWindow(above);
    PixmapPtr src = x15host::createPixmap(screen(), 4, 1, 32);
    const uint32_t argb[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    // Every pixmap is filled through a GC of its own depth, 32 for the colours and 8 for the mask.
    GCPtr gc = x15host::createGC(screen(), 32);
    x15host::putImage(&src->drawable, gc, 32, 0, 0, 4, 1, 0, ZPixmap, argb);
    PixmapPtr mask = x15host::createPixmap(screen(), 4, 1, 8);
    GCPtr mgc = x15host::createGC(screen(), 8);
    const uint8_t coverage[] = {0xFF, 0xFF, 0x00, 0xFF};
    x15host::putImage(&mask->drawable, mgc, 8, 0, 0, 4, 1, 0, ZPixmap, coverage);

    PicturePtr dst = x15host::createPicture(&w->drawable);
    // Position (1, 1) in the window is (3, 3) on the screen. The four pixels fall on columns 3 to
    // 6, and column 6 is covered.
    ASSERT_EQ(composite(PictOpSrc, x15host::createPicture(&src->drawable), nullptr, dst, 0, 0, 0, 0, 1, 1, 4, 1),
              Success);
    EXPECT_EQ(screenPicture(0, 3, 12, 1, kRGBW)[0], "...rgb......") << "the window above hides the fourth";
    // Position (0, 2) in the window is (2, 4) on the screen, so all four columns, 2 to 5, are
    // visible. The third mask byte is 0, and blue is left out at column 4.
    ASSERT_EQ(composite(PictOpOver, x15host::createPicture(&src->drawable), x15host::createPicture(&mask->drawable),
                        dst, 0, 0, 0, 0, 0, 2, 4, 1),
              Success);
    EXPECT_EQ(screenPicture(0, 4, 12, 1, kRGBW)[0], "..rg.#......") << "no coverage, no change";

    // Onto a pixmap: its pixels change, the screen's do not.
    PixmapPtr target = x15host::createPixmap(screen(), 4, 1);
    ASSERT_EQ(composite(PictOpSrc, x15host::createPicture(&src->drawable), nullptr,
                        x15host::createPicture(&target->drawable), 0, 0, 0, 0, 0, 0, 4, 1),
              Success);
    EXPECT_EQ(picture(&target->drawable, 0, 0, 4, 1, kRGBW)[0], "rgb#");
    // PICT_a8 has 8 bits per pixel and the pixmap has the screen's depth of 24, so no picture is
    // made.
    EXPECT_EQ(x15host::createPicture(&target->drawable, x15host::pictFormat(PICT_a8)), nullptr)
        << "a format of another depth";
    x15host::freeGC(gc);
    x15host::freeGC(mgc);
    for (PixmapPtr p : {src, mask, target}) x15host::destroyPixmap(p);
}

TEST_F(Render, GlyphsOfTheBuiltinFontDrawLikeText) {
    startRender();
    // The run starts at pen (1, 12), the same as the core text picture it is compared with. Its
    // two glyphs go through the Glyphs member in one call.
    ASSERT_EQ(compositeGlyphs(PictOpOver, x15host::createSolidPicture(0xFFFFFFFF), rootPicture(), nullptr, 0, 0,
                              {{1, 12, {x15host::textGlyph('H'), x15host::textGlyph('i')}}}),
              Success);
    EXPECT_EQ(glyphCalls, 1);
    EXPECT_EQ(screenPicture(kRGBW), kHiAt1x12);
}

// Two half-covering glyphs on one pixel: one at a time the second covers
// what the first left; added up in a mask they cover it fully.
TEST_F(Render, MaskFormatAddsCoverageFirst) {
    startRender();
    // The glyph advances by 0, so both copies in the run land on pixel (3, 3).
    GlyphPtr half = x15host::createGlyph(1, 1, 0, 0, 0, 0, {0x80});
    const std::vector<x15host::GlyphRun> twice = {{3, 3, {half, half}}};
    PicturePtr white = x15host::createSolidPicture(0xFFFFFFFF);
    ASSERT_EQ(compositeGlyphs(PictOpOver, white, rootPicture(), nullptr, 0, 0, twice), Success);
    // The first glyph leaves 0x80. The second adds 0x80 to what its coverage lets through, 0x80 *
    // 0x7F / 0xFF, about 0x40, giving 0xC0.
    EXPECT_EQ(x15host::readPixel(3, 3), 0xC0C0C0u);
    // The pixel goes back to black, or the second drawing would start from 0xC0C0C0.
    x15host::fillFramebuffer(3, 3, 1, 1, 0);
    ASSERT_EQ(compositeGlyphs(PictOpOver, white, rootPicture(), x15host::pictFormat(PICT_a8), 0, 0, twice), Success);
    // In the a8 mask 0x80 + 0x80 exceeds a byte and stops at 0xFF, so the white source is drawn at
    // full coverage.
    EXPECT_EQ(x15host::readPixel(3, 3), 0xFFFFFFu);
}

// The source's (xSrc, ySrc) lines up with the first glyph's origin.
TEST_F(Render, GlyphSourceLinesUpWithTheFirstOrigin) {
    startRender();
    PixmapPtr src = x15host::createPixmap(screen(), 4, 1, 32);
    const uint32_t argb[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    GCPtr gc = x15host::createGC(screen(), 32);
    x15host::putImage(&src->drawable, gc, 32, 0, 0, 4, 1, 0, ZPixmap, argb);
    // A 1 x 1 glyph whose pixel sits one right of its origin, advancing 2.
    GlyphPtr dot = x15host::createGlyph(1, 1, -1, 0, 2, 0, {0xFF});
    // The first origin is (5, 7), so its dot at column 6 reads source column 6 - 5 = 1, green. The
    // advance of 2 moves the pen to 7 and the second run's offset of -1 back to 6; that dot lands
    // on column 7 and reads source column 2, blue. Offsets of later runs thus count from the pen,
    // not from the first origin.
    ASSERT_EQ(compositeGlyphs(PictOpSrc, x15host::createPicture(&src->drawable), rootPicture(), nullptr, 0, 0,
                              {{5, 7, {dot}}, {-1, 0, {dot}}}),
              Success);
    EXPECT_EQ(screenPicture(0, 7, 10, 1, kRGBW)[0], "......gb..");
    x15host::freeGC(gc);
    x15host::destroyPixmap(src);
}

}  // namespace
