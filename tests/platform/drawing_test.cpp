// SPDX-License-Identifier: MIT
// GCs, pixmaps and the window members: what drawing and window changes do
// to the framebuffer, and which screen members they go through.
#include "host_fixture.h"

namespace {

class DrawingTest : public HostTest {};

TEST_F(DrawingTest, GCDrawsInsideItsCompositeClip) {
    start();
    ScreenPtr s = x15host::screen();
    GCPtr gc = x15host::createGC(s);
    ASSERT_NE(gc, nullptr);
    // Client clip (10, 10, 20, 20) placed at the clip origin (5, 0).
    RegionPtr clip = miRegionCreate(nullptr, 1);
    BoxRec box = {10, 10, 30, 30};
    miRegionReset(clip, &box);
    gc->clipOrg.x = 5;
    gc->funcs->ChangeClip(gc, CT_REGION, clip, 0);
    gc->fgPixel = 0x123456;
    x15host::validateGC(gc, &WindowTable[0]->drawable);
    ASSERT_NE(gc->pCompositeClip, nullptr);
    EXPECT_EQ(gc->pCompositeClip->extents.x1, 15);
    EXPECT_EQ(gc->pCompositeClip->extents.x2, 35);

    xRectangle rect = {0, 0, 100, 100};
    gc->ops->PolyFillRect(&WindowTable[0]->drawable, gc, 1, &rect);
    EXPECT_EQ(x15host::readPixel(15, 10), 0x123456u);
    EXPECT_EQ(x15host::readPixel(34, 29), 0x123456u);
    EXPECT_EQ(x15host::readPixel(14, 10), 0u);
    EXPECT_EQ(x15host::readPixel(35, 29), 0u);

    // A pixmap filled through an unclipped GC, then copied onto the screen.
    PixmapPtr pixmap = x15host::createPixmap(s, 8, 8);
    ASSERT_NE(pixmap, nullptr);
    GCPtr pgc = x15host::createGC(s);
    pgc->fgPixel = 0xABCDEF;
    x15host::validateGC(pgc, &pixmap->drawable);
    xRectangle all = {0, 0, 8, 8};
    pgc->ops->PolyFillRect(&pixmap->drawable, pgc, 1, &all);
    gc->ops->CopyArea(&pixmap->drawable, &WindowTable[0]->drawable, gc, 0, 0, 8, 8, 12, 12);
    EXPECT_EQ(x15host::readPixel(15, 12), 0xABCDEFu);
    EXPECT_EQ(x15host::readPixel(14, 12), 0u) << "outside the clip";
    x15host::freeGC(pgc);
    x15host::destroyPixmap(pixmap);
    x15host::freeGC(gc);
}

TEST_F(DrawingTest, CreateGCGoesThroughTheScreenMember) {
    start();
    ScreenPtr s = x15host::screen();
    static CreateGCProcPtr wrapped;
    static int calls;
    wrapped = s->CreateGC;
    calls = 0;
    s->CreateGC = [](GCPtr gc) {
        ++calls;
        return wrapped(gc);
    };
    GCPtr gc = x15host::createGC(s);
    EXPECT_EQ(calls, 1);
    x15host::freeGC(gc);
    s->CreateGC = [](GCPtr) -> Bool { return FALSE; };
    EXPECT_EQ(x15host::createGC(s), nullptr);
}

RegionRec painted;
PaintWindowProcPtr wrappedPaint;
void recordPaint(WindowPtr w, RegionPtr r, int what) {
    miRegionCopy(&painted, r);
    wrappedPaint(w, r, what);
}

// ClearToBackground paints, through PaintWindowBackground, the area up to
// the window's edge for a zero size, clipped to what is visible.
TEST_F(DrawingTest, ClearToBackgroundPaintsThroughTheScreenMember) {
    start();
    ScreenPtr s = x15host::screen();
    WindowPtr root = WindowTable[0];
    miRegionInit(&painted, nullptr, 1);
    wrappedPaint = s->PaintWindowBackground;
    s->PaintWindowBackground = recordPaint;
    root->background.pixel = 0x00FF00;
    for (Bool exposures : {FALSE, TRUE}) {
        miRegionEmpty(&painted);
        s->ClearToBackground(root, 1000, 700, 0, 0, exposures);
        ASSERT_EQ(REGION_NUM_RECTS(&painted), 1);
        EXPECT_EQ(painted.extents.x1, 1000);
        EXPECT_EQ(painted.extents.y1, 700);
        EXPECT_EQ(painted.extents.x2, 1024);
        EXPECT_EQ(painted.extents.y2, 768);
    }
    EXPECT_EQ(x15host::readPixel(1023, 767), 0x00FF00u);
    EXPECT_EQ(x15host::readPixel(999, 767), 0u);
    miRegionUninit(&painted);
}

// CopyWindow moves the source region's pixels by the window's move.
TEST_F(DrawingTest, CopyWindowMovesTheOldContents) {
    start();
    WindowPtr root = WindowTable[0];
    x15host::fillFramebuffer(10, 10, 4, 4, 0x0000FF);
    BoxRec box = {10, 10, 14, 14};
    RegionRec src;
    miRegionInit(&src, &box, 1);
    // The window was at (-40, -20) and is at (0, 0) now: contents move by (40, 20).
    DDXPointRec oldOrigin = {-40, -20};
    x15host::screen()->CopyWindow(root, oldOrigin, &src);
    EXPECT_EQ(x15host::readPixel(50, 30), 0x0000FFu);
    EXPECT_EQ(x15host::readPixel(53, 33), 0x0000FFu);
    EXPECT_EQ(x15host::readPixel(54, 34), 0u);
    miRegionUninit(&src);
}

}  // namespace
