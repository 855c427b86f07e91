// SPDX-License-Identifier: MIT
// The scripted desktop's steps, through the host's window tree and its
// core drawing requests.
#include "tests/e2e/Scenario.h"

#include "x15host/host.h"
#include "x15host/render.h"
#include "x15host/xv.h"

namespace e2e {

// Draws a fixed desktop on the host, step by step, with core requests, Render, Xv and cursor
// changes. desktopSteps pairs a name with each step function and wraps it so that a pass of the
// host's main loop follows. The steps share one Desk and depend on their order: mapWindows creates
// the windows that later steps draw on, move, unmap and map again, and the last cursor steps build
// on the sprite position left before them. GCs, pixmaps, pictures and cursors are recorded in the
// Desk as they are made, and its destructor frees them, so the steps do no cleanup.
const xRectangle kVideo = {40, 40, 160, 120};

namespace {

// The casts are needed because braces refuse to narrow an int; values must fit 16 bits.
xRectangle rect(int x, int y, int w, int h) { return xRectangle{INT16(x), INT16(y), CARD16(w), CARD16(h)}; }
// Takes degrees and converts to X's 64ths of a degree: a full circle of 360 becomes 23040, which
// still fits INT16.
xArc arc(int x, int y, int w, int h, int from, int extent) {
    return xArc{INT16(x), INT16(y), CARD16(w), CARD16(h), INT16(from * 64), INT16(extent * 64)};
}
DrawablePtr drawableOf(WindowPtr w) { return &w->drawable; }

// Pixels no two of which are alike within 256 x 256, in the screen's depth.
uint32_t patternPixel(int x, int y) {
    return uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
}

// Creates a child of the root but does not map it; nothing shows until mapWindow.
WindowPtr window(int x, int y, int w, int h, int border, uint32_t background, uint32_t borderPixel) {
    x15host::WindowAttributes a;
    a.backgroundPixel = background;
    a.borderPixel = borderPixel;
    return x15host::createWindow(x15host::rootWindow(), x, y, w, h, border, a);
}

void endStep() { x15host::runStep(); }

void paintRoot(Desk&) {
    x15host::setWindowBackground(x15host::rootWindow(), 0x203040);
    // A new background does not repaint what is already there, so the root is cleared as well.
    // Width and height 0 mean up to the window's far edges, here the whole root.
    x15host::clearArea(x15host::rootWindow(), 0, 0, 0, 0);
}

void mapWindows(Desk& d) {
    d.a = window(60, 50, 420, 320, 3, 0xE0E0D0, 0x101010);
    d.b = window(380, 220, 360, 280, 2, 0x3070B0, 0xF0F000);
    d.c = window(640, 80, 300, 220, 0, 0x70A040, 0);
    // New windows stack above their older siblings, so B covers A's lower right part and C covers
    // a corner of B. The copies and the restacking later rely on this overlap.
    for (WindowPtr w : {d.a, d.b, d.c}) x15host::mapWindow(w);
}

void pointsAndLines(Desk& d) {
    DrawablePtr a = drawableOf(d.a);
    x15host::polyPoint(a, d.gc(0x800000), CoordModeOrigin, {{10, 10}, {12, 14}, {400, 300}, {5, 250}});
    // After the first point, each one is relative to the point before: (20, 20), (23, 21), (26,
    // 22), (29, 23).
    x15host::polyPoint(a, d.gc(0x008000), CoordModePrevious, {{20, 20}, {3, 1}, {3, 1}, {3, 1}});
    x15host::polyLine(a, d.gc(0x000080), CoordModeOrigin, {{30, 40}, {200, 60}, {120, 150}});
    // The corner at (150, 205) is about 9 degrees, under the 11 degrees below which X draws a
    // miter join as a bevel.
    x15host::polyLine(a, d.gc(0xA04000, 7, CapProjecting, JoinMiter), CoordModeOrigin,
                      {{50, 200}, {150, 205}, {60, 215}});
    x15host::polyLine(a, d.gc(0x4000A0, 5, CapRound, JoinRound), CoordModePrevious, {{250, 40}, {60, 80}, {40, -60}});
    x15host::polySegment(a, d.gc(0x006060, 3), {{10, 290, 390, 250}, {300, 10, 310, 120}});
    x15host::polyRectangle(a, d.gc(0x602060, 2), {rect(220, 160, 80, 50), rect(320, 200, 40, 40)});
}

void fillsAndArcs(Desk& d) {
    DrawablePtr b = drawableOf(d.b);
    std::vector<xRectangle> rects;
    // Seven bars, 45 pixels apart and 30 wide, with heights growing from 20 to 50.
    for (int i = 0; i < 7; ++i) rects.push_back(rect(10 + 45 * i, 10, 30, 20 + 5 * i));
    x15host::polyFillRect(b, d.gc(0xC0C000), rects);
    x15host::fillPoly(b, d.gc(0xC02020), Convex, CoordModeOrigin, {{40, 100}, {140, 90}, {90, 170}});
    // The relative points are (170, 100), (230, 140), (200, 170) and (250, 110). The first and
    // third edges cross near (227, 138), so the shape must be declared Complex.
    x15host::fillPoly(b, d.gc(0x20C020), Complex, CoordModePrevious, {{170, 100}, {60, 40}, {-30, 30}, {50, -60}});
    x15host::polyArc(b, d.gc(0xFFFFFF, 4), {arc(200, 150, 80, 60, 0, 360), arc(290, 180, 40, 40, 45, 200)});
    x15host::polyFillArc(b, d.gc(0x202020), {arc(20, 190, 70, 50, 30, 270)});
    // Each row starts 2 pixels further right and is 4 shorter, which gives a symmetric trapezoid
    // three rows high.
    x15host::fillSpans(b, d.gc(0xFF8000), {{100, 200}, {102, 201}, {104, 202}}, {50, 46, 42});
    const std::vector<uint32_t> span = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
    // The six pixels serve two spans of three, one after the other; with 32-bit pixels no padding
    // falls between them.
    x15host::setSpans(b, d.gc(0), span.data(), {{200, 250}, {203, 252}}, {3, 3});
}

void imagesAndCopies(Desk& d) {
    DrawablePtr b = drawableOf(d.b), c = drawableOf(d.c), a = drawableOf(d.a);
    std::vector<uint32_t> image(64 * 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) image[size_t(y * 64 + x)] = patternPixel(x * 4, y * 5);
    x15host::putImage(c, d.gc(0), x15host::screen()->rootDepth, 20, 30, 64, 48, 0, ZPixmap, image.data());

    // From a window whose source is partly covered by another window.
    x15host::copyArea(a, b, d.gc(0), 300, 150, 120, 100, 150, 20);
    // Within one window, overlapping.
    x15host::copyArea(c, c, d.gc(0), 20, 30, 64, 48, 50, 60);

    PixmapPtr picture = d.pixmap(50, 40);
    x15host::polyFillRect(&picture->drawable, d.gc(0x9090FF), {rect(0, 0, 50, 40)});
    x15host::polyFillRect(&picture->drawable, d.gc(0x101060), {rect(10, 10, 30, 20)});
    x15host::copyArea(&picture->drawable, c, d.gc(0), 0, 0, 50, 40, 200, 150);

    PixmapPtr bitmap = d.pixmap(32, 16, 1);
    // X requires a GC of the drawable's own depth, so a depth-1 pixmap cannot use one from d.gc.
    x15host::polyFillRect(&bitmap->drawable, d.bitmapGC(), {rect(0, 0, 8, 16), rect(16, 4, 12, 8)});
    // Set bits of plane 1 are drawn in the GC's foreground, clear bits in its background.
    x15host::copyPlane(&bitmap->drawable, a, d.gc(0xE00000), 0, 0, 32, 16, 330, 20, 1);
}

void text(Desk& d) {
    DrawablePtr a = drawableOf(d.a), b = drawableOf(d.b), c = drawableOf(d.c);
    x15host::polyText8(a, d.gc(0x000000), 20, 120, "The quick brown fox");
    // Image text also fills the box behind the characters with the background, unlike polyText8
    // above.
    x15host::imageText8(b, d.gc(0xFFFFFF), 30, 240, "image text");
    x15host::polyText16(c, d.gc(0x400000), 10, 200, {'S', 'i', 'x', 't', 'e', 'e', 'n'});
    x15host::imageText16(a, d.gc(0x002040), 250, 280, {'w', 'i', 'd', 'e'});
    const FontPtr font = x15host::builtinFont();
    std::vector<CharInfoPtr> glyphs;
    for (char ch : std::string("Glyphs")) glyphs.push_back(x15host::fontGlyph(font, 0, unsigned(ch)));
    x15host::polyGlyphBlt(b, d.gc(0xFFE000), 200, 120, glyphs);
    x15host::imageGlyphBlt(c, d.gc(0x0000FF), 150, 20, glyphs);

    PixmapPtr bitmap = d.pixmap(24, 24, 1);
    x15host::polyFillArc(&bitmap->drawable, d.bitmapGC(), {arc(0, 0, 24, 24, 0, 360)});
    // The filled circle acts as a stencil: the foreground goes to A where the bitmap has set bits,
    // and other pixels stay as they are.
    x15host::pushPixels(d.gc(0xFF00FF), bitmap, a, 24, 24, 380, 60);
}

// Translucent and opaque compositing onto windows, and onto a pixmap that
// is then copied to a window.
void render(Desk& d) {
    PicturePtr red = d.picture(x15host::createSolidPicture(0x80800000));
    x15host::composite(PictOpOver, red, nullptr, d.picture(x15host::createPicture(drawableOf(d.a))), 0, 0, 0, 0, 150,
                       100, 200, 120);
    PixmapPtr tile = d.pixmap(40, 30);
    x15host::polyFillRect(&tile->drawable, d.gc(0xFFD080), {rect(0, 0, 40, 30)});
    x15host::polyFillRect(&tile->drawable, d.gc(0x305020), {rect(5, 5, 10, 20)});
    PicturePtr tilePicture = d.picture(x15host::createPicture(&tile->drawable, nullptr, true));
    x15host::composite(PictOpSrc, tilePicture, nullptr, d.picture(x15host::createPicture(drawableOf(d.c))), 0, 0, 0, 0,
                       100, 120, 130, 70);
    PixmapPtr offscreen = d.pixmap(60, 40);
    x15host::composite(PictOpSrc, red, nullptr, d.picture(x15host::createPicture(&offscreen->drawable)), 0, 0, 0, 0, 0,
                       0, 60, 40);
    x15host::copyArea(&offscreen->drawable, drawableOf(d.b), d.gc(0), 0, 0, 60, 40, 250, 200);
}

// Text glyphs, one run straight and one through a mask, with a source
// position of its own.
void renderGlyphs(Desk& d) {
    std::vector<GlyphPtr> word;
    for (char ch : std::string("Render")) word.push_back(x15host::textGlyph(ch));
    PicturePtr blue = d.picture(x15host::createSolidPicture(0xFF2040C0));
    PicturePtr onB = d.picture(x15host::createPicture(drawableOf(d.b)));
    x15host::compositeGlyphs(PictOpOver, blue, onB, nullptr, 11, 7, {{20, 60, word}, {10, 14, word}});
    // With an a8 mask the glyphs are gathered first and blended once; without one, above, they are
    // blended one at a time.
    x15host::compositeGlyphs(PictOpOver, blue, onB, x15host::pictFormat(PICT_a8), 0, 0, {{40, 120, word}});
}

// A short video clip in window C. The colour key is painted where the
// video shows through a GC, as the Xv layer's helpers paint it.
void videoClip(Desk& d) {
    // Painted before the first frame, at the same rectangle the frames are put to.
    x15host::polyFillRect(drawableOf(d.c), d.gc(kVideoKey), {rect(kVideo.x, kVideo.y, kVideo.width, kVideo.height)});
    std::vector<unsigned char> frame(x15host::xvImageSize(FOURCC_YUY2, kVideo.width, kVideo.height));
    for (int f = 0; f < 4; ++f) {
        // YUY2 alternates brightness and colour bytes. Even bytes hold a ramp that shifts by 8 per
        // frame; odd ones hold 128, 168, 208 and 248, the last still within a byte. Successive
        // frames therefore differ everywhere.
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i % 2 ? 128 + 40 * f : (i / 2 + 8 * f) & 0xFF);
        x15host::XvPutImageArgs a;
        // Source, image and drawn sizes are equal, so the clip is shown unscaled.
        a.srcW = a.drwW = a.width = kVideo.width;
        a.srcH = a.drwH = a.height = kVideo.height;
        a.drwX = kVideo.x;
        a.drwY = kVideo.y;
        a.buf = frame.data();
        x15host::xvPutImage(drawableOf(d.c), a);
    }
}

void moveWindow(Desk& d) { x15host::moveWindow(d.b, 200, 380); }

// Leaves A on top, B in the middle and C at the bottom.
void restack(Desk& d) {
    x15host::raiseWindow(d.a);
    x15host::lowerWindow(d.c);
}

// Changes position and size in one request, unlike moveWindow, which keeps the size.
void resize(Desk& d) { x15host::configureWindow(d.c, 560, 40, 380, 260); }

void showCursor(Desk& d) {
    x15host::setCursor(d.cursor(16, 16, 0, 0, 1));
    x15host::moveSprite(500, 400);
}

void moveCursor(Desk&) { x15host::moveSprite(470, 280); }

// The sprite stays at (470, 280), but the hot spot is now (12, 10), so the shape's corner lands at
// (458, 270).
void changeCursor(Desk& d) { x15host::setCursor(d.cursor(24, 20, 12, 10, 7)); }

void drawUnderTheCursor(Desk& d) { x15host::polyFillRect(drawableOf(d.a), d.gc(0x00FFFF), {rect(380, 200, 60, 60)}); }

void unmap(Desk& d) { x15host::unmapWindow(d.b); }

// Mapping does not restack, so B returns between A and C, at the place it was moved to.
void remap(Desk& d) { x15host::mapWindow(d.b); }

}  // namespace

Desk::~Desk() {
    // Pictures go first, because some of them were created on the pixmaps destroyed below.
    for (PicturePtr p : pictures_) x15host::freePicture(p);
    for (GCPtr g : gcs_) x15host::freeGC(g);
    for (PixmapPtr p : pixmaps_) x15host::destroyPixmap(p);
    for (CursorPtr c : cursors_) x15host::freeCursor(c);
}

GCPtr Desk::gc(uint32_t fg, int lineWidth, int capStyle, int joinStyle) {
    GCPtr g = x15host::createGC(x15host::screen());
    x15host::GCValues v;
    v.foreground = fg;
    v.lineWidth = lineWidth;
    v.capStyle = capStyle;
    v.joinStyle = joinStyle;
    // Only the fields named in the mask are taken from v; a new field needs its bit here too.
    x15host::changeGC(g, GCForeground | GCLineWidth | GCCapStyle | GCJoinStyle, v);
    gcs_.push_back(g);
    return g;
}

GCPtr Desk::bitmapGC() {
    GCPtr g = x15host::createGC(x15host::screen(), 1);
    x15host::GCValues v;
    v.foreground = 1;
    x15host::changeGC(g, GCForeground, v);
    gcs_.push_back(g);
    return g;
}

// Takes over the picture: the caller may go on using it but must not free it.
PicturePtr Desk::picture(PicturePtr made) {
    pictures_.push_back(made);
    return made;
}

PixmapPtr Desk::pixmap(int width, int height, int depth) {
    PixmapPtr p = x15host::createPixmap(x15host::screen(), width, height, depth);
    pixmaps_.push_back(p);
    return p;
}

CursorPtr Desk::cursor(int width, int height, int xhot, int yhot, unsigned seed) {
    const int stride = (width + 31) / 32 * 4;
    std::vector<uint8_t> source(size_t(stride * height)), mask(source.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y * stride + x / 8);
            const uint8_t bit = uint8_t(1u << (x % 8));
            // With seed 1 the top row has 2 set pixels and each row below one more, until the
            // width is reached; seed 7 starts with 3.
            if (x <= y + int(seed % 5)) mask[i] |= bit;  // an arrow-like wedge
            // Diagonal stripes 3 pixels wide, so both colours occur inside the mask.
            if (((x + y + int(seed)) / 3) % 2) source[i] |= bit;
        }
    // The seed also tints the foreground: 7 gives 0x7000 for blue. Seeds above 15 would overflow
    // the 16 bits.
    const uint16_t fore[3] = {0xFFFF, 0xFFFF, uint16_t(0x1000 * seed)}, back[3] = {0, 0, 0x8000};
    CursorPtr c = x15host::createCursor(width, height, xhot, yhot, source, mask, fore, back);
    cursors_.push_back(c);
    return c;
}

x15host::Config desktopConfig() {
    x15host::Config c;
    c.render = true;
    c.xv = true;
    x15host::XvAdaptorConfig overlay;
    overlay.name = "scripted overlay";
    overlay.paintsColorKey = false;  // the scenario paints it through a GC
    c.xvAdaptors = {overlay};
    return c;
}

std::vector<Step> desktopSteps() {
    using Run = void (*)(Desk&);
    // The array order is the running order.
    const std::pair<const char*, Run> steps[] = {
        {"root painted", paintRoot},
        {"windows mapped", mapWindows},
        {"points, lines, segments and outlines", pointsAndLines},
        {"fills, polygons, arcs and spans", fillsAndArcs},
        {"images, area and plane copies", imagesAndCopies},
        {"text, glyphs and pushed pixels", text},
        {"Render compositing", render},
        {"Render glyphs", renderGlyphs},
        {"window moved", moveWindow},
        {"windows restacked", restack},
        {"window resized", resize},
        {"window unmapped", unmap},
        {"window mapped again", remap},
        {"video clip", videoClip},
        {"cursor shown", showCursor},
        {"cursor moved", moveCursor},
        {"cursor shape changed", changeCursor},
        {"drawing under the cursor", drawUnderTheCursor},
    };
    std::vector<Step> out;
    for (const auto& [name, run] : steps)
        out.push_back(Step{name, [run = run](Desk& d) {
                               run(d);
                               endStep();
                           }});
    return out;
}

}  // namespace e2e
