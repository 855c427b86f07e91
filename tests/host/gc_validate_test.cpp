// SPDX-License-Identifier: MIT
// The request path of a drawing: ValidateGC through the GC's funcs only when
// the GC changed or meets another drawable (or a drawable that changed),
// then the operation through the GC's ops; and the composite clip that
// validation computes.
#include "draw_fixture.h"

namespace {

// A funcs and ops table that count their calls and pass them on, as a
// module's wrappers would.
struct Counting {
    // The saved tables are static because the wrappers must be plain function pointers, without
    // captures. One GC at a time can therefore be wrapped.
    static GCFuncs* funcs;
    static GCOps* ops;
    static int validations, fills;
    static DrawablePtr validatedFor;
    static GCFuncs wrappedFuncs;
    static GCOps wrappedOps;

    // Copies both tables, replaces one entry in each and points the GC at the copies; the other
    // entries still lead straight to the host. Call it once for a GC: a second call would save the
    // wrapped tables as the originals, and each wrapper would then call itself without end.
    static void install(GCPtr gc) {
        funcs = gc->funcs;
        ops = gc->ops;
        wrappedFuncs = *funcs;
        wrappedFuncs.ValidateGC = [](GCPtr g, unsigned long changes, DrawablePtr d) {
            ++validations;
            validatedFor = d;
            funcs->ValidateGC(g, changes, d);
        };
        wrappedOps = *ops;
        wrappedOps.PolyFillRect = [](DrawablePtr d, GCPtr g, int n, xRectangle* r) {
            ++fills;
            ops->PolyFillRect(d, g, n, r);
        };
        gc->funcs = &wrappedFuncs;
        gc->ops = &wrappedOps;
        validations = fills = 0;
    }
};
GCFuncs* Counting::funcs;
GCOps* Counting::ops;
int Counting::validations, Counting::fills;
DrawablePtr Counting::validatedFor;
GCFuncs Counting::wrappedFuncs;
GCOps Counting::wrappedOps;

class Validation : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        start(16, 8);
    }
    // The rectangle is larger than any drawable here, so the composite clip alone decides which
    // pixels are filled.
    static int fill(DrawablePtr d, GCPtr gc) { return x15host::polyFillRect(d, gc, {{0, 0, 100, 100}}); }
};

TEST_F(Validation, RunsOnlyWhenTheGCOrTheDrawableChanged) {
    WindowPtr w = x15host::createWindow(root(), 2, 2, 4, 3);
    x15host::mapWindow(w);
    PixmapPtr pixmap = x15host::createPixmap(screen(), 5, 4);
    GCPtr gc = gcWith(kWhite);
    Counting::install(gc);

    struct Step {
        const char* what;
        void (*before)(WindowPtr);
        bool onPixmap;
        int validations;
    };
    const std::vector<Step> steps = {
        {"first use", nullptr, false, 1},
        {"same drawable, same state", nullptr, false, 0},
        {"a GC change", [](WindowPtr) {}, false, 1},
        {"another drawable", nullptr, true, 1},
        {"back to the window", nullptr, false, 1},
        {"the window moved", [](WindowPtr win) { x15host::moveWindow(win, 8, 3); }, false, 1},
        {"a window above it appeared",
         [](WindowPtr) { x15host::mapWindow(x15host::createWindow(x15host::rootWindow(), 0, 0, 16, 8)); }, false, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.before) s.before(w);
        if (std::string(s.what) == "a GC change") {
            x15host::GCValues v;
            v.foreground = kRed;
            x15host::changeGC(gc, GCForeground, v);
        }
        Counting::validations = Counting::fills = 0;
        DrawablePtr d = s.onPixmap ? &pixmap->drawable : &w->drawable;
        ASSERT_EQ(fill(d, gc), Success);
        EXPECT_EQ(Counting::validations, s.validations);
        if (s.validations) {
            EXPECT_EQ(Counting::validatedFor, d);
        }
        EXPECT_EQ(Counting::fills, 1);
    }
    EXPECT_FALSE(REGION_NOTEMPTY(gc->pCompositeClip)) << "covered by the window above";
    x15host::freeGC(gc);
    x15host::destroyPixmap(pixmap);
}

TEST_F(Validation, RefusesDrawablesOfAnotherDepth) {
    PixmapPtr bitmap = x15host::createPixmap(screen(), 4, 4, 1);
    GCPtr gc = gcWith(kWhite);
    EXPECT_EQ(fill(&bitmap->drawable, gc), BadMatch);
    // Here the destination fits the GC and the source of depth 1 is what gets refused.
    EXPECT_EQ(x15host::copyArea(&bitmap->drawable, &root()->drawable, gc, 0, 0, 1, 1, 0, 0), BadMatch);
    // Plane 3 has two bits set, while CopyPlane takes exactly one.
    EXPECT_EQ(x15host::copyPlane(&root()->drawable, &root()->drawable, gc, 0, 0, 1, 1, 0, 0, 3), BadValue);
    x15host::freeGC(gc);
    x15host::destroyPixmap(bitmap);
}

// The client clip sits at the clip origin, relative to the drawable: moved
// with a window's origin, at (0, 0) for a pixmap.
TEST_F(Validation, ClientClipFollowsTheDrawable) {
    WindowPtr w = x15host::createWindow(root(), 4, 2, 10, 5);
    x15host::mapWindow(w);
    PixmapPtr pixmap = x15host::createPixmap(screen(), 10, 5);
    GCPtr gc = gcWith(kWhite);
    // On the window at (4, 2) the first rectangle starts at 4 + 1 + 0 = 5, 2 + 1 + 0 = 3. The
    // second starts at (10, 5) and its width of 20 is cut to 4 by the window's right edge at 14.
    x15host::setClipRectangles(gc, 1, 1, {{0, 0, 2, 2}, {5, 2, 20, 1}});
    ASSERT_EQ(fill(&w->drawable, gc), Success);
    EXPECT_EQ(regionPictureOf(gc->pCompositeClip),
              (Picture{"................", "................", "................", ".....##.........",
                       ".....##.........", "..........####..", "................", "................"}));
    ASSERT_EQ(fill(&pixmap->drawable, gc), Success);
    EXPECT_EQ(picture(&pixmap->drawable, 0, 0, 10, 5, kRGBW),
              (Picture{"..........", ".##.......", ".##.......", "......####", ".........."}));
    // An empty list is still a clip, one that lets no pixel through.
    x15host::setClipRectangles(gc, 0, 0, {});
    ASSERT_EQ(fill(&w->drawable, gc), Success);
    EXPECT_FALSE(REGION_NOTEMPTY(gc->pCompositeClip)) << "no rectangles, nothing drawn";
    x15host::freeGC(gc);
    x15host::destroyPixmap(pixmap);
}

// Pixels whose source is hidden are not copied; their places are named as
// graphics exposures, when the GC asks for them.
TEST_F(Validation, CopyFromAHiddenAreaLeavesGraphicsExposures) {
    WindowPtr src = x15host::createWindow(root(), 0, 0, 6, 4);
    WindowPtr over = x15host::createWindow(root(), 3, 0, 6, 2);
    x15host::mapWindow(src);
    x15host::mapWindow(over);
    GCPtr gc = gcWith(kWhite);
    x15host::GCValues v;
    v.subwindowMode = IncludeInferiors;
    x15host::changeGC(gc, GCSubwindowMode, v);
    ASSERT_EQ(fill(&root()->drawable, gc), Success);
    ASSERT_EQ(x15host::copyArea(&src->drawable, &root()->drawable, gc, 0, 0, 6, 4, 10, 4), Success);
    EXPECT_EQ(screenPicture(kRGBW),
              (Picture{"################", "################", "################", "################",
                       "################", "################", "################", "################"}))
        << "the copy left every pixel white";
    ASSERT_EQ(x15host::lastGraphicsExposures().size(), 1u);
    const BoxRec e = x15host::lastGraphicsExposures()[0];
    EXPECT_EQ((std::vector<int>{e.x1, e.y1, e.x2, e.y2}), (std::vector<int>{13, 4, 16, 6}));
    v.graphicsExposures = false;
    x15host::changeGC(gc, GCGraphicsExposures, v);
    ASSERT_EQ(x15host::copyArea(&src->drawable, &root()->drawable, gc, 0, 0, 6, 4, 10, 4), Success);
    EXPECT_TRUE(x15host::lastGraphicsExposures().empty());
    x15host::freeGC(gc);
}

}  // namespace
