// SPDX-License-Identifier: MIT
// Every GC operation's pixels, each case drawn four ways: on the root, on
// a child window away from the screen's origin, on a pixmap (the
// framebuffer stays black) and through a client clip rectangle (only what
// lies inside it lands).
#include <cstring>

#include "draw_fixture.h"

namespace {

using x15host::GCValues;
// All expected pictures have this size. Root, pixmap and clipped runs use a screen of 16 x 8; the
// child run puts a window of 16 x 8 inside a larger screen, so one set of pictures serves all
// four.
constexpr int kW = 16, kH = 8;

// A 16 x 8 picture from its non-empty rows.
Picture rows(std::initializer_list<std::pair<int, const char*>> lines) {
    Picture p(kH, std::string(kW, '.'));
    // Only the leading columns are overwritten: ".###" becomes ".###" and twelve dots. A string
    // longer than kW would lengthen its row, and no drawn picture could match it.
    for (const auto& l : lines) p[size_t(l.first)].replace(0, strlen(l.second), l.second);
    return p;
}

// The cases count on fields outside the mask keeping their values: after a change of line width
// alone the drawing is still white.
void set(GCPtr gc, unsigned long mask, GCValues v) { x15host::changeGC(gc, mask, v); }
GCValues width(int w) {
    GCValues v;
    v.lineWidth = w;
    return v;
}

// A case's functions are plain pointers, so its lambdas capture nothing and take all they need
// from the drawable and the GC. The expected picture is in the drawable's own coordinates and
// includes what setup drew; the clipped run derives its own picture from it.
struct OpCase {
    const char* name;
    void (*setup)(DrawablePtr, GCPtr);  // drawn without the clip
    void (*draw)(DrawablePtr, GCPtr);
    Picture expected;
};

const std::vector<OpCase>& cases() {
    static const std::vector<OpCase> all = {
        {"FillSpans", nullptr,
         [](DrawablePtr d, GCPtr gc) {
             x15host::fillSpans(d, gc, {{1, 1}, {4, 2}}, {3, 5});
         },
         rows({{1, ".###"}, {2, "....#####"}})},
        {"SetSpans", nullptr,
         [](DrawablePtr d, GCPtr gc) {
             // A span of negative width takes no pixels.
             const uint32_t px[] = {kRed, kGreen, kBlue, kBlue};
             x15host::setSpans(d, gc, px, {{2, 3}, {9, 4}, {0, 5}}, {3, -2, 1});
         },
         rows({{3, "..rgb"}, {5, "b"}})},
        {"PolyFillRect", nullptr,
         [](DrawablePtr d, GCPtr gc) {
             x15host::polyFillRect(d, gc, {{1, 1, 3, 2}, {6, 4, 2, 3}});
         },
         rows({{1, ".###"}, {2, ".###"}, {4, "......##"}, {5, "......##"}, {6, "......##"}})},
        {"PutImage ZPixmap", nullptr,
         [](DrawablePtr d, GCPtr gc) {
             const uint32_t px[] = {kRed, kGreen, kBlue, kWhite};
             x15host::putImage(d, gc, d->depth, 3, 2, 2, 2, 0, ZPixmap, px);
         },
         rows({{2, "...rg"}, {3, "...b#"}})},
        {"PutImage XYBitmap with left pad", nullptr,
         [](DrawablePtr d, GCPtr gc) {
             // Pixels 101100 / 010011 after two pad bits, least significant bit first.
             const uint8_t bits[] = {0x34, 0, 0, 0, 0xC8, 0, 0, 0};
             x15host::putImage(d, gc, 1, 2, 5, 6, 2, 2, XYBitmap, bits);
         },
         rows({{5, "..#r##rr"}, {6, "..r#rr##"}})},
        {"PolyPoint", nullptr,
         [](DrawablePtr d, GCPtr gc) {
             x15host::polyPoint(d, gc, CoordModeOrigin, {{1, 1}, {3, 2}, {15, 7}});
         },
         rows({{1, ".#"}, {2, "...#"}, {7, "...............#"}})},
        {"PolyPoint relative", nullptr,
         [](DrawablePtr d, GCPtr gc) {
             x15host::polyPoint(d, gc, CoordModePrevious, {{1, 1}, {2, 1}, {12, 5}});
         },
         rows({{1, ".#"}, {2, "...#"}, {7, "...............#"}})},
        {"Polylines thin", nullptr,
         [](DrawablePtr d, GCPtr gc) {
             x15host::polyLine(d, gc, CoordModeOrigin, {{1, 1}, {5, 1}, {5, 4}});
         },
         rows({{1, ".#####"}, {2, ".....#"}, {3, ".....#"}, {4, ".....#"}})},
        {"Polylines thin, not last", nullptr,
         [](DrawablePtr d, GCPtr gc) {
             GCValues v;
             v.capStyle = CapNotLast;
             set(gc, GCCapStyle, v);
             x15host::polyLine(d, gc, CoordModeOrigin, {{1, 1}, {5, 1}, {5, 4}});
         },
         rows({{1, ".#####"}, {2, ".....#"}, {3, ".....#"}})},
        {"Polylines relative diagonal", nullptr,
         [](DrawablePtr d, GCPtr gc) {
             x15host::polyLine(d, gc, CoordModePrevious, {{1, 1}, {3, 3}});
         },
         rows({{1, ".#"}, {2, "..#"}, {3, "...#"}, {4, "....#"}})},
        {"Polylines wide with a miter join", nullptr,
         [](DrawablePtr d, GCPtr gc) {
             set(gc, GCLineWidth, width(2));
             x15host::polyLine(d, gc, CoordModeOrigin, {{2, 2}, {8, 2}, {8, 6}});
         },
         rows({{1, "..#######"}, {2, "..#######"}, {3, ".......##"}, {4, ".......##"}, {5, ".......##"}})},
        {"PolySegment thin", nullptr,
         [](DrawablePtr d, GCPtr gc) {
             x15host::polySegment(d, gc, {{1, 6, 4, 6}, {14, 0, 14, 3}});
         },
         rows({{0, "..............#"},
               {1, "..............#"},
               {2, "..............#"},
               {3, "..............#"},
               {6, ".####"}})},
        {"PolySegment wide, butt", nullptr,
         [](DrawablePtr d, GCPtr gc) {
             set(gc, GCLineWidth, width(2));
             x15host::polySegment(d, gc, {{2, 3, 8, 3}});
         },
         rows({{2, "..######"}, {3, "..######"}})},
        {"PolySegment wide, projecting", nullptr,
         [](DrawablePtr d, GCPtr gc) {
             GCValues v = width(3);
             v.capStyle = CapProjecting;
             set(gc, GCLineWidth | GCCapStyle, v);
             x15host::polySegment(d, gc, {{2, 3, 8, 3}});
         },
         rows({{2, ".#########"}, {3, ".#########"}, {4, ".#########"}})},
        {"PolyRectangle thin", nullptr,
         [](DrawablePtr d, GCPtr gc) {
             x15host::polyRectangle(d, gc, {{1, 1, 4, 3}});
         },
         rows({{1, ".#####"}, {2, ".#...#"}, {3, ".#...#"}, {4, ".#####"}})},
        {"PolyRectangle wide", nullptr,
         [](DrawablePtr d, GCPtr gc) {
             set(gc, GCLineWidth, width(2));
             x15host::polyRectangle(d, gc, {{3, 2, 6, 3}});
         },
         rows({{1, "..########"}, {2, "..########"}, {3, "..##....##"}, {4, "..########"}, {5, "..########"}})},
        {"FillPolygon", nullptr,
         [](DrawablePtr d, GCPtr gc) {
             x15host::fillPoly(d, gc, Complex, CoordModeOrigin, {{1, 1}, {7, 1}, {1, 7}});
         },
         rows({{1, ".######"}, {2, ".#####"}, {3, ".####"}, {4, ".###"}, {5, ".##"}, {6, ".#"}})},
        {"FillPolygon wound twice, winding rule", nullptr,
         [](DrawablePtr d, GCPtr gc) {
             GCValues v;
             v.fillRule = WindingRule;
             set(gc, GCFillRule, v);
             x15host::fillPoly(d, gc, Complex, CoordModeOrigin,
                               {{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}, {5, 1}, {5, 5}, {1, 5}});
         },
         rows({{1, ".####"}, {2, ".####"}, {3, ".####"}, {4, ".####"}})},
        {"FillPolygon wound twice, even-odd rule", nullptr,
         [](DrawablePtr d, GCPtr gc) {
             x15host::fillPoly(d, gc, Complex, CoordModeOrigin,
                               {{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}, {5, 1}, {5, 5}, {1, 5}});
         },
         rows({})},
        {"CopyArea overlapping its source",
         [](DrawablePtr d, GCPtr gc) {
             x15host::polyFillRect(d, gc, {{1, 1, 3, 2}});
         },
         [](DrawablePtr d, GCPtr gc) { x15host::copyArea(d, d, gc, 1, 1, 4, 3, 2, 2); },
         rows({{1, ".###"}, {2, ".####"}, {3, "..###"}})},
        {"CopyPlane",
         [](DrawablePtr d, GCPtr gc) {
             x15host::polyFillRect(d, gc, {{1, 1, 2, 1}});
         },
         [](DrawablePtr d, GCPtr gc) {
             GCValues v;
             v.foreground = kGreen;
             set(gc, GCForeground, v);
             x15host::copyPlane(d, d, gc, 1, 1, 3, 1, 5, 1, 1);
         },
         rows({{1, ".##..ggr"}})},
        {"PushPixels", nullptr,
         [](DrawablePtr d, GCPtr gc) {
             PixmapPtr bitmap = x15host::createPixmap(d->pScreen, 3, 2, 1);
             GCPtr bgc = x15host::createGC(d->pScreen, 1);
             const uint8_t bits[] = {0x05, 0, 0, 0, 0x02, 0, 0, 0};  // 101 / 010
             x15host::putImage(&bitmap->drawable, bgc, 1, 0, 0, 3, 2, 0, ZPixmap, bits);
             x15host::pushPixels(gc, bitmap, d, 3, 2, 6, 5);
             x15host::freeGC(bgc);
             x15host::destroyPixmap(bitmap);
         },
         rows({{5, "......#.#"}, {6, ".......#"}})},
    };
    return all;
}

enum class Target { Root, Child, Pixmap, Clipped };
const char* nameOf(Target t) {
    switch (t) {
        case Target::Root: return "root";
        case Target::Child: return "child window";
        case Target::Pixmap: return "pixmap";
        default: return "clipped";
    }
}

// The client clip of the clipped runs: inside it the drawing, outside it
// what was there before.
constexpr xRectangle kClip = {2, 1, 8, 4};
// Takes the full picture by value and puts back the earlier pixels outside kClip, which spans
// columns 2 to 9 and rows 1 to 4. A row 1 of ".###" on black thus becomes "..##".
Picture clipped(Picture p, const Picture& before) {
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (x < kClip.x || x >= kClip.x + kClip.width || y < kClip.y || y >= kClip.y + kClip.height)
                p[size_t(y)][size_t(x)] = before[size_t(y)][size_t(x)];
    return p;
}

class GCOperations : public DrawTest {};

TEST_F(GCOperations, DrawTheirPixelsInsideTheCompositeClip) {
    for (const OpCase& k : cases()) {
        for (Target t : {Target::Root, Target::Child, Target::Pixmap, Target::Clipped}) {
            SCOPED_TRACE(std::string(k.name) + " on " + nameOf(t));
            x15host::close();
            start(t == Target::Child ? 24 : kW, t == Target::Child ? 12 : kH);
            DrawablePtr d = &root()->drawable;
            PixmapPtr pixmap = nullptr;
            if (t == Target::Child) {
                WindowPtr w = x15host::createWindow(root(), 5, 3, kW, kH);
                x15host::mapWindow(w);
                d = &w->drawable;
            } else if (t == Target::Pixmap) {
                pixmap = x15host::createPixmap(screen(), kW, kH);
                d = &pixmap->drawable;
            }
            GCPtr gc = gcWith(kWhite);
            GCValues v;
            v.background = kRed;
            x15host::changeGC(gc, GCBackground, v);
            if (k.setup) k.setup(d, gc);
            const Picture before = picture(d, 0, 0, kW, kH, kRGBW);
            if (t == Target::Clipped) x15host::setClipRectangles(gc, 0, 0, {kClip});
            k.draw(d, gc);
            EXPECT_EQ(picture(d, 0, 0, kW, kH, kRGBW), t == Target::Clipped ? clipped(k.expected, before) : k.expected);
            if (t == Target::Pixmap) {
                EXPECT_EQ(screenPicture(), Picture(kH, std::string(kW, '.')));
            }
            if (t == Target::Child) {
                Picture around = screenPicture();
                for (int y = 3; y < 3 + kH; ++y) around[size_t(y)].replace(5, kW, std::string(kW, '.'));
                EXPECT_EQ(around, Picture(12, std::string(24, '.'))) << "nothing lands outside the window";
            }
            x15host::freeGC(gc);
            x15host::destroyPixmap(pixmap);
        }
    }
}

}  // namespace

namespace {

// Thin lines at any slope: both ends drawn, one pixel per step along the
// longer axis, nothing outside the segment's box.
TEST_F(GCOperations, ThinSegmentsStayInTheirBoxAndReachBothEnds) {
    // The fixture starts no screen by itself, so the test does it here, with room for long
    // segments.
    start(40, 30);
    GCPtr gc = gcWith(kWhite);
    // A fixed seed gives the same 200 segments on every run, so a failure can be repeated.
    unsigned seed = 7;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        // The high half of the 32-bit state is at most 65535, so it stays positive as an int and
        // the remainder lies in 0 to n - 1.
        return int(seed >> 16) % n;
    };
    for (int i = 0; i < 200; ++i) {
        // Values in braces are evaluated from left to right, so the sequence of calls, and with it
        // each segment, is well defined.
        const xSegment s = {INT16(next(40)), INT16(next(30)), INT16(next(40)), INT16(next(30))};
        SCOPED_TRACE(testing::Message() << s.x1 << "," << s.y1 << " to " << s.x2 << "," << s.y2);
        // The pixels are counted over the whole screen, so the segment before must be gone.
        x15host::fillFramebuffer(0, 0, 40, 30, 0);
        ASSERT_EQ(x15host::polySegment(&root()->drawable, gc, {s}), Success);
        int drawn = 0, outside = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                if (x15host::readPixel(x, y) != kWhite) continue;
                ++drawn;
                if (x < std::min(s.x1, s.x2) || x > std::max(s.x1, s.x2) || y < std::min(s.y1, s.y2) ||
                    y > std::max(s.y1, s.y2))
                    ++outside;
            }
        EXPECT_EQ(outside, 0);
        // From (3, 4) to (10, 6) the longer axis has 7 steps, which makes 8 pixels. A segment
        // whose ends coincide draws one.
        EXPECT_EQ(drawn, std::max(std::abs(s.x2 - s.x1), std::abs(s.y2 - s.y1)) + 1);
        EXPECT_EQ(x15host::readPixel(s.x1, s.y1), kWhite);
        EXPECT_EQ(x15host::readPixel(s.x2, s.y2), kWhite);
    }
    x15host::freeGC(gc);
}

}  // namespace
