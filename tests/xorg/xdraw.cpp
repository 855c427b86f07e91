// SPDX-License-Identifier: MIT
// ravix-xdraw: draws with one kind of X drawing request into a new window
// and leaves the window on the screen after it exits, so that the screen
// and the dongle's picture can be compared at leisure.
//
//   ravix-xdraw KIND X Y    a 200 x 150 window at (X, Y), drawn with KIND
//   ravix-xdraw clear       destroys the windows earlier calls left
//   ravix-xdraw kinds       lists the kinds
//
// Every kind draws a few items and a list of more than five, so that both
// ways the module reports a list (item by item, or their bounding box) are
// used. The window has a border and a child window in one corner, and the
// drawing crosses both. Exit status 0 when the server took every request
// without an error, 1 on an X error, 2 on a usage error or no display.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Looks up a drawing function by name in kKinds and runs it once against a fresh window. draw()
// creates and maps the window with its child, waits for the map, and hands the function a Target
// holding the connection, window, GC and screen. X errors arrive asynchronously and are counted by
// recordError in errorsSeen, so the count is read only after an XSync. The window then stays
// behind because the connection's close-down mode is changed before main closes it.
constexpr int kWidth = 200, kHeight = 150;

// Complete only after XSync, since a failed request is reported some time after the call that
// queued it.
int errorsSeen = 0;

// Replaces Xlib's default handler, which would print the error and end the process. Here drawing
// goes on and the count decides the exit status. Xlib ignores the returned value.
int recordError(Display* dpy, XErrorEvent* e) {
    char text[128];
    XGetErrorText(dpy, e->error_code, text, sizeof text);
    std::fprintf(stderr, "ravix-xdraw: X error %s for request %d.%d\n", text, e->request_code, e->minor_code);
    ++errorsSeen;
    return 0;
}

// What a drawing function needs. The GC is shared by all steps of one kind, so a line width, fill
// style or colour set by one step stays in force for the next until it is changed.
struct Target {
    Display* dpy;
    Window window;
    GC gc;
    int screen;
};

// Gives the pixel of the nearest colour the colormap can supply; the exact database value is not
// used. An unknown name or a full colormap falls back to black, so drawing still goes on.
unsigned long colour(Display* dpy, int screen, const char* name) {
    XColor c, exact;
    if (!XAllocNamedColor(dpy, DefaultColormap(dpy, screen), name, &c, &exact)) return BlackPixel(dpy, screen);
    return c.pixel;
}

void foreground(const Target& t, const char* name) { XSetForeground(t.dpy, t.gc, colour(t.dpy, t.screen, name)); }

void points(const Target& t) {
    foreground(t, "yellow");
    // With CoordModePrevious each point is relative to the one before, so these land on (5,5),
    // (15,5) and (15,15).
    XPoint few[] = {{5, 5}, {10, 0}, {0, 10}};
    XDrawPoints(t.dpy, t.window, t.gc, few, 3, CoordModePrevious);
    std::vector<XPoint> many;
    // x runs from 20 to 176 while y wraps at 100, which scatters the points: i = 14 gives (76,128)
    // and i = 15 gives (80,35).
    for (short i = 0; i < 40; ++i) many.push_back({short(20 + i * 4), short(30 + (i * 7) % 100)});
    XDrawPoints(t.dpy, t.window, t.gc, many.data(), int(many.size()), CoordModeOrigin);
}

void segments(const Target& t) {
    foreground(t, "orange");
    XSetLineAttributes(t.dpy, t.gc, 4, LineSolid, CapButt, JoinMiter);
    XSegment few[] = {{10, 10, 20, 10}, {30, 20, 90, 60}, {5, 140, 190, 100}};
    XDrawSegments(t.dpy, t.window, t.gc, few, 3);
    // Width 0 is not an invisible line: it selects the server's own thin-line algorithm, a
    // different path from the wide lines above.
    XSetLineAttributes(t.dpy, t.gc, 0, LineSolid, CapButt, JoinMiter);
    std::vector<XSegment> many;
    // The slant changes along the row: i = 0 runs from x 100 to 110, i = 3 from 124 to 125, and i
    // = 11 leans back from 188 to 165.
    for (short i = 0; i < 12; ++i) many.push_back({short(100 + i * 8), 5, short(110 + i * 5), 90});
    XDrawSegments(t.dpy, t.window, t.gc, many.data(), int(many.size()));
}

void lines(const Target& t) {
    foreground(t, "green");
    XSetLineAttributes(t.dpy, t.gc, 7, LineSolid, CapProjecting, JoinMiter);
    XPoint path[] = {{10, 20}, {80, 30}, {20, 60}, {150, 140}, {195, 20}};
    XDrawLines(t.dpy, t.window, t.gc, path, 5, CoordModeOrigin);
    foreground(t, "white");
    // LineDoubleDash paints the gaps between dashes in the GC's background, which is why the
    // background is set before drawing.
    XSetLineAttributes(t.dpy, t.gc, 2, LineDoubleDash, CapRound, JoinRound);
    XSetBackground(t.dpy, t.gc, colour(t.dpy, t.screen, "red"));
    // Relative points again: the path visits (5,140), (65,20), (125,140) and (195,80).
    XPoint dashed[] = {{5, 140}, {60, -120}, {60, 120}, {70, -60}};
    XDrawLines(t.dpy, t.window, t.gc, dashed, 4, CoordModePrevious);
}

// Wide diagonal segments with projecting caps: the caps' corners reach
// past half the line width, diagonally.
void capsegments(const Target& t) {
    foreground(t, "light sky blue");
    // Half the width is 10, but at the end (70,70) of the first diagonal the cap goes 10 further
    // along the line and 10 to each side, so its corners lie near (84,70) and (70,84), about 14
    // pixels out.
    XSetLineAttributes(t.dpy, t.gc, 20, LineSolid, CapProjecting, JoinMiter);
    XSegment few[] = {{30, 30, 70, 70}, {170, 25, 130, 65}, {20, 120, 60, 100}};
    XDrawSegments(t.dpy, t.window, t.gc, few, 3);
    XSetLineAttributes(t.dpy, t.gc, 7, LineSolid, CapProjecting, JoinMiter);
    foreground(t, "tomato");
    std::vector<XSegment> many;
    // The last two segments, ending at (155,125) and (167,125), run into the child window, whose
    // outer corner is at (150,110).
    for (short i = 0; i < 7; ++i) many.push_back({short(85 + i * 12), 95, short(95 + i * 12), 125});
    XDrawSegments(t.dpy, t.window, t.gc, many.data(), int(many.size()));
    XSetLineAttributes(t.dpy, t.gc, 0, LineSolid, CapButt, JoinMiter);
}

void rectangles(const Target& t) {
    foreground(t, "magenta");
    // The third rectangle would end at (230,200), so it is cut by the right and bottom edges of
    // the window and also by the child.
    XRectangle few[] = {{5, 5, 20, 30}, {40, 10, 30, 8}, {150, 120, 80, 80}};
    XFillRectangles(t.dpy, t.window, t.gc, few, 3);
    foreground(t, "cyan");
    std::vector<XRectangle> many;
    // Three rows in turn, at y 60, 80 and 100: i = 4 gives (90,80) and i = 8 gives (170,100).
    for (short i = 0; i < 9; ++i) many.push_back({short(10 + i * 20), short(60 + (i % 3) * 20), 12, 9});
    XFillRectangles(t.dpy, t.window, t.gc, many.data(), int(many.size()));
    // A tiled fill goes through the same request with another fill style.
    Pixmap tile = XCreatePixmap(t.dpy, t.window, 4, 4, unsigned(DefaultDepth(t.dpy, t.screen)));
    // A new pixmap has undefined contents, so the whole tile is painted cyan before its corner
    // gets navy.
    XFillRectangle(t.dpy, tile, t.gc, 0, 0, 4, 4);
    foreground(t, "navy");
    XFillRectangle(t.dpy, tile, t.gc, 0, 0, 2, 2);
    XSetTile(t.dpy, t.gc, tile);
    XSetFillStyle(t.dpy, t.gc, FillTiled);
    XFillRectangle(t.dpy, t.window, t.gc, 120, 5, 60, 40);
    XSetFillStyle(t.dpy, t.gc, FillSolid);
    // The request using the tile is already queued ahead of this one, and the server keeps the
    // storage while the GC still refers to it.
    XFreePixmap(t.dpy, tile);
}

void outlines(const Target& t) {
    foreground(t, "red");
    XSetLineAttributes(t.dpy, t.gc, 3, LineSolid, CapButt, JoinMiter);
    // The second outline reaches x 220 and y 160, past the window, so just its top and left sides
    // can show.
    XRectangle few[] = {{10, 10, 50, 40}, {100, 20, 120, 140}};
    XDrawRectangles(t.dpy, t.window, t.gc, few, 2);
    XSetLineAttributes(t.dpy, t.gc, 0, LineSolid, CapButt, JoinMiter);
    std::vector<XRectangle> many;
    // An outline covers one pixel more than its size each way: a 20 x 15 rectangle with a thin
    // line touches 21 x 16 pixels.
    for (short i = 0; i < 7; ++i) many.push_back({short(5 + i * 12), short(70 + i * 6), 20, 15});
    XDrawRectangles(t.dpy, t.window, t.gc, many.data(), int(many.size()));
}

void arcs(const Target& t) {
    foreground(t, "white");
    XSetLineAttributes(t.dpy, t.gc, 5, LineSolid, CapRound, JoinRound);
    // Angles are in 64ths of a degree, counter-clockwise from three o'clock. The second arc starts
    // at 45 degrees near (205,75), right of the window, and ends at 245 degrees near (149,155),
    // below it.
    XArc few[] = {{10, 10, 60, 40, 0, 360 * 64}, {120, 60, 100, 100, 45 * 64, 200 * 64}};
    XDrawArcs(t.dpy, t.window, t.gc, few, 2);
    XSetLineAttributes(t.dpy, t.gc, 0, LineSolid, CapButt, JoinMiter);
    foreground(t, "pink");
    std::vector<XArc> many;
    for (short i = 0; i < 8; ++i) many.push_back({short(5 + i * 22), 90, 18, 18, 0, 360 * 64});
    XFillArcs(t.dpy, t.window, t.gc, many.data(), int(many.size()));
    // Closes a partial arc with a straight line between its ends instead of the default pie slice.
    // The full circles above would look the same in either mode.
    XSetArcMode(t.dpy, t.gc, ArcChord);
    XFillArc(t.dpy, t.window, t.gc, 80, 5, 70, 50, 30 * 64, 250 * 64);
}

void polygons(const Target& t) {
    foreground(t, "gold");
    // The five points are joined so that the edges cross. Under the GC's default even-odd rule the
    // pentagon in the middle stays unfilled, and the shape hint has to be Complex.
    XPoint star[] = {{100, 5}, {125, 140}, {10, 50}, {190, 50}, {75, 140}};
    XFillPolygon(t.dpy, t.window, t.gc, star, 5, Complex, CoordModeOrigin);
    foreground(t, "sea green");
    // Relative points: the corners are (150,100), (210,145) and (200,205), so the triangle runs
    // off the right and bottom edges.
    XPoint triangle[] = {{150, 100}, {60, 45}, {-10, 60}};
    XFillPolygon(t.dpy, t.window, t.gc, triangle, 3, Convex, CoordModePrevious);
}

// Loads the font into the GC and returns its ID, which the caller unloads when done. XLoadFont
// does not wait for the server, so a missing font shows up later through recordError.
Font fixedFont(const Target& t) {
    Font font = XLoadFont(t.dpy, "fixed");
    XSetFont(t.dpy, t.gc, font);
    return font;
}

void text(const Target& t) {
    const Font font = fixedFont(t);
    foreground(t, "white");
    const char line[] = "Poly text, eight bits";
    XDrawString(t.dpy, t.window, t.gc, 5, 20, line, int(std::strlen(line)));
    // Each character is a high byte and a low byte, so plain ASCII has 0 first. The count passed
    // below is in characters, not bytes.
    XChar2b wide[] = {{0, 'W'}, {0, 'i'}, {0, 'd'}, {0, 'e'}, {0, ' '}, {0, 't'}, {0, 'e'}, {0, 'x'}, {0, 't'}};
    XDrawString16(t.dpy, t.window, t.gc, 60, 144, wide, 9);
    char first[] = "several", second[] = "items";
    // The third value moves the pen before the item: the first starts at x 23, the second 10
    // pixels after the end of the first. None keeps the font already in the GC.
    XTextItem items[] = {{first, 7, 3, None}, {second, 5, 10, None}};
    XDrawText(t.dpy, t.window, t.gc, 20, 80, items, 2);
    XUnloadFont(t.dpy, font);
}

void imagetext(const Target& t) {
    const Font font = fixedFont(t);
    foreground(t, "black");
    // Image text fills the box behind its characters with the GC's background, so that colour has
    // to be set before the call, unlike for the text kind.
    XSetBackground(t.dpy, t.gc, colour(t.dpy, t.screen, "light yellow"));
    const char line[] = "Image text over its own background";
    XDrawImageString(t.dpy, t.window, t.gc, 5, 30, line, int(std::strlen(line)));
    XChar2b wide[] = {{0, 'i'}, {0, 'm'}, {0, 'a'}, {0, 'g'}, {0, 'e'}, {0, '1'}, {0, '6'}};
    XDrawImageString16(t.dpy, t.window, t.gc, 120, 145, wide, 7);
    XUnloadFont(t.dpy, font);
}

// Copies inside the window (the source partly under the child window and
// the border), from a pixmap, and one plane of a bitmap.
void copies(const Target& t) {
    foreground(t, "red");
    XFillRectangle(t.dpy, t.window, t.gc, 0, 0, 60, 60);
    foreground(t, "blue");
    XFillRectangle(t.dpy, t.window, t.gc, 20, 20, 30, 30);
    // Source and destination overlap from (40,30) to (60,60). The server must deliver the copy as
    // if the source had been read completely first.
    XCopyArea(t.dpy, t.window, t.window, t.gc, 0, 0, 60, 60, 40, 30);
    // The child hides part of this source. Those pixels cannot be copied, so the server paints the
    // matching part of the destination with the window's background.
    XCopyArea(t.dpy, t.window, t.window, t.gc, 150, 100, 50, 50, 120, 60);

    // The pixmap has the window's depth, which XCopyArea requires. It is filled entirely first,
    // because its initial contents are undefined.
    Pixmap pixmap = XCreatePixmap(t.dpy, t.window, 40, 40, unsigned(DefaultDepth(t.dpy, t.screen)));
    foreground(t, "green");
    XFillRectangle(t.dpy, pixmap, t.gc, 0, 0, 40, 40);
    foreground(t, "yellow");
    XFillRectangle(t.dpy, pixmap, t.gc, 10, 10, 20, 5);
    XCopyArea(t.dpy, pixmap, t.window, t.gc, 0, 0, 40, 40, 5, 105);
    XFreePixmap(t.dpy, pixmap);

    static const unsigned char bits[] = {0x0F, 0xF0, 0x33, 0xCC, 0x55, 0xAA, 0xFF, 0x00};
    Pixmap bitmap = XCreateBitmapFromData(t.dpy, t.window, reinterpret_cast<const char*>(bits), 16, 4);
    foreground(t, "white");
    XSetBackground(t.dpy, t.gc, colour(t.dpy, t.screen, "purple"));
    // Set bits are drawn in the foreground and clear bits in the background. The last argument
    // selects plane 1, the single plane of a bitmap of depth 1.
    XCopyPlane(t.dpy, bitmap, t.window, t.gc, 0, 0, 16, 4, 150, 10, 1);
    XFreePixmap(t.dpy, bitmap);
}

// A colour of 8-bit channels as a pixel of a true-colour visual.
unsigned long pack(const Visual* visual, unsigned r, unsigned g, unsigned b) {
    auto channel = [](unsigned long mask, unsigned value) {
        // Without this test the search for the lowest set bit would not end on an empty mask.
        if (!mask) return 0UL;
        int shift = 0, bits = 0;
        while (!(mask >> shift & 1)) ++shift;
        while (mask >> (shift + bits) & 1) ++bits;
        // Keeps the value's high bits when the channel is narrow: with mask 0xF800 (shift 11, 5
        // bits), 200 becomes 25 and then 0xC800. Channels wider than 8 bits get zeros below the
        // value.
        return (bits >= 8 ? (unsigned long)value << (bits - 8) : (unsigned long)value >> (8 - bits)) << shift;
    };
    return channel(visual->red_mask, r) | channel(visual->green_mask, g) | channel(visual->blue_mask, b);
}

// A gradient put as an image, partly under the child window.
void image(const Target& t) {
    Visual* visual = DefaultVisual(t.dpy, t.screen);
    const int w = 120, h = 90;
    XImage* img =
        XCreateImage(t.dpy, visual, unsigned(DefaultDepth(t.dpy, t.screen)), ZPixmap, 0, nullptr, w, h, 32, 0);
    img->data = static_cast<char*>(std::calloc(size_t(img->bytes_per_line) * h, 1));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            XPutPixel(img, x, y,
                      pack(visual, unsigned(x * 255 / w), unsigned(y * 255 / h), unsigned((x + y) * 2 & 0xFF)));
    XPutImage(t.dpy, t.window, t.gc, img, 0, 0, 100, 80, unsigned(w), unsigned(h));
    XPutImage(t.dpy, t.window, t.gc, img, 10, 10, 5, 5, 40, 30);
    XDestroyImage(img);
}

XRenderColor renderColour(unsigned short r, unsigned short g, unsigned short b, unsigned short a) {
    XRenderColor c;
    c.red = r;
    c.green = g;
    c.blue = b;
    c.alpha = a;
    return c;
}

// The default visual's format fits because draw() creates the window with its parent's visual,
// which is the root's. The caller frees the picture.
Picture windowPicture(const Target& t) {
    XRenderPictFormat* format = XRenderFindVisualFormat(t.dpy, DefaultVisual(t.dpy, t.screen));
    return XRenderCreatePicture(t.dpy, t.window, format, 0, nullptr);
}

// Translucent fills and a copy of the window onto itself through Render.
void composite(const Target& t) {
    Picture dst = windowPicture(t);
    XRenderColor opaque = renderColour(0xFFFF, 0x8000, 0, 0xFFFF);
    // PictOpSrc replaces what is there; the translucent PictOpOver below then blends with this
    // rectangle where the two overlap, from (50,40) to (110,70).
    XRenderFillRectangle(t.dpy, PictOpSrc, dst, &opaque, 10, 10, 100, 60);
    XRenderColor glass = renderColour(0, 0x4000, 0xFFFF, 0x8000);
    Picture solid = XRenderCreateSolidFill(t.dpy, &glass);
    XRenderComposite(t.dpy, PictOpOver, solid, None, dst, 0, 0, 0, 0, 50, 40, 140, 100);
    // Source and destination are the same picture, but rows 10 to 59 are read and rows 90 to 139
    // written, so the copy direction does not matter.
    XRenderComposite(t.dpy, PictOpSrc, dst, None, dst, 10, 10, 0, 0, 20, 90, 60, 50);
    XRenderFreePicture(t.dpy, solid);
    XRenderFreePicture(t.dpy, dst);
}

// Render takes 16.16 fixed-point coordinates: 10.5 becomes 688128, that is 10.5 x 65536.
XPointFixed fixedPoint(double x, double y) { return XPointFixed{XDoubleToFixed(x), XDoubleToFixed(y)}; }

// Render's trapezoids and triangles, antialiased through an alpha mask and
// without one; strips and fans are made of triangles.
void trapezoids(const Target& t) {
    Picture dst = windowPicture(t);
    XRenderColor ink = renderColour(0xFFFF, 0xC000, 0x2000, 0xC000);
    Picture src = XRenderCreateSolidFill(t.dpy, &ink);
    XRenderPictFormat* a8 = XRenderFindStandardFormat(t.dpy, PictStandardA8);
    XTrapezoid traps[2];
    // The points of a side define a line and need not lie on the top or bottom: the first right
    // side is given from y 0 to 70, while the trapezoid covers 10.3 to 60.7.
    traps[0].top = XDoubleToFixed(10.3);
    traps[0].bottom = XDoubleToFixed(60.7);
    traps[0].left = XLineFixed{fixedPoint(30.5, 10), fixedPoint(5.2, 60)};
    traps[0].right = XLineFixed{fixedPoint(60, 0), fixedPoint(95.5, 70)};
    traps[1].top = XDoubleToFixed(70);
    traps[1].bottom = XDoubleToFixed(140.5);
    traps[1].left = XLineFixed{fixedPoint(10, 70), fixedPoint(10, 140)};
    traps[1].right = XLineFixed{fixedPoint(40, 70), fixedPoint(80.25, 140)};
    // With a mask format the shapes are gathered in one alpha mask and blended once. The next
    // call, without one, draws the second trapezoid again; at three quarters alpha the two layers
    // leave about a sixteenth of what was below.
    XRenderCompositeTrapezoids(t.dpy, PictOpOver, src, dst, a8, 0, 0, traps, 2);
    XRenderCompositeTrapezoids(t.dpy, PictOpOver, src, dst, nullptr, 0, 0, traps + 1, 1);

    XRenderColor other = renderColour(0x2000, 0xFFFF, 0xA000, 0xFFFF);
    Picture green = XRenderCreateSolidFill(t.dpy, &other);
    XTriangle tri{fixedPoint(110.5, 5), fixedPoint(195, 40.25), fixedPoint(120, 60)};
    XRenderCompositeTriangles(t.dpy, PictOpOver, green, dst, a8, 0, 0, &tri, 1);
    // Five points make three triangles, each new point joining the two before it: 0-1-2, 1-2-3 and
    // 2-3-4.
    XPointFixed strip[] = {fixedPoint(100, 70), fixedPoint(120, 100), fixedPoint(140, 68), fixedPoint(160, 104),
                           fixedPoint(185, 72)};
    XRenderCompositeTriStrip(t.dpy, PictOpOver, src, dst, a8, 0, 0, strip, 5);
    // Also three triangles, but all share the first point: 0-1-2, 0-2-3 and 0-3-4.
    XPointFixed fan[] = {fixedPoint(130, 130), fixedPoint(100, 110), fixedPoint(110, 148), fixedPoint(150, 146),
                         fixedPoint(158, 112)};
    XRenderCompositeTriFan(t.dpy, PictOpOver, green, dst, nullptr, 0, 0, fan, 5);
    XRenderFreePicture(t.dpy, green);
    XRenderFreePicture(t.dpy, src);
    XRenderFreePicture(t.dpy, dst);
}

// Client-side glyphs in two lists, the second moved by its own offset.
void glyphs(const Target& t) {
    XRenderPictFormat* a8 = XRenderFindStandardFormat(t.dpy, PictStandardA8);
    GlyphSet set = XRenderCreateGlyphSet(t.dpy, a8);
    // Rows of A8 glyph images are padded to four bytes: 10 columns take 12, so each glyph adds 12
    // x 14 = 168 bytes to the buffer.
    const int gw = 10, gh = 14, stride = (gw + 3) & ~3;
    std::vector<char> images;
    std::vector<Glyph> ids;
    std::vector<XGlyphInfo> infos;
    for (int g = 0; g < 4; ++g) {
        // Full coverage except on every fourth diagonal, which gets 0x40. The diagonals shift with
        // g, so the glyphs differ; the two padding columns stay 0.
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < stride; ++x)
                images.push_back(char(x < gw && ((x + y + g) % 4 != 0) ? 0xFF : 0x40 * (x < gw)));
        // The IDs are the character codes of a to d, so the 8-bit strings below name the glyphs
        // directly.
        ids.push_back(Glyph('a' + g));
        XGlyphInfo info{};
        info.width = gw;
        info.height = gh;
        info.x = short(g == 3 ? -2 : 0);  // the last one's picture starts right of the pen
        info.y = gh - 2;                  // the pen sits two rows above its bottom
        info.xOff = short(gw + 2);
        // The third glyph moves the pen 3 rows down, so whatever follows it in the string sits
        // lower.
        info.yOff = short(g == 2 ? 3 : 0);
        infos.push_back(info);
    }
    XRenderAddGlyphs(t.dpy, set, ids.data(), infos.data(), int(ids.size()), images.data(), int(images.size()));

    Picture dst = windowPicture(t);
    XRenderColor ink = renderColour(0xFFFF, 0xFFFF, 0x4000, 0xFFFF);
    Picture src = XRenderCreateSolidFill(t.dpy, &ink);
    char first[] = "abcdabcd", second[] = "dcba";
    XGlyphElt8 elts[2];
    elts[0].glyphset = set;
    elts[0].chars = first;
    elts[0].nchars = 8;
    // Offsets are added to the current pen. The first list starts at (15,30); its eight glyphs
    // advance 96 right and 6 down to (111,36), so the second starts at (131,86).
    elts[0].xOff = 15;
    elts[0].yOff = 30;
    elts[1].glyphset = set;
    elts[1].chars = second;
    elts[1].nchars = 4;
    elts[1].xOff = 20;
    elts[1].yOff = 50;
    XRenderCompositeText8(t.dpy, PictOpOver, src, dst, nullptr, 0, 0, 0, 0, elts, 2);
    // The same glyphs through an alpha mask. The third covers x 144 to 153 and y 123 to 136, so
    // the child's left edge cuts it.
    XRenderCompositeString8(t.dpy, PictOpOver, src, dst, a8, set, 7, 3, 120, 135, "abc", 3);
    XRenderFreePicture(t.dpy, src);
    XRenderFreePicture(t.dpy, dst);
    XRenderFreeGlyphSet(t.dpy, set);
}

// Drawing with IncludeInferiors crosses the child window.
void inferiors(const Target& t) {
    // The default, ClipByChildren, would leave the child untouched; in this mode the fill below
    // paints over most of it.
    XSetSubwindowMode(t.dpy, t.gc, IncludeInferiors);
    foreground(t, "orange red");
    XFillRectangle(t.dpy, t.window, t.gc, 120, 90, 70, 50);
    XSetLineAttributes(t.dpy, t.gc, 3, LineSolid, CapButt, JoinMiter);
    foreground(t, "white");
    XDrawLine(t.dpy, t.window, t.gc, 0, 149, 199, 0);
    XSetSubwindowMode(t.dpy, t.gc, ClipByChildren);
}

struct Kind {
    const char* name;
    void (*draw)(const Target&);
};

constexpr Kind kKinds[] = {
    {"points", points},       {"segments", segments},     {"capsegments", capsegments},
    {"lines", lines},         {"rectangles", rectangles}, {"outlines", outlines},
    {"arcs", arcs},           {"polygons", polygons},     {"text", text},
    {"imagetext", imagetext}, {"copies", copies},         {"image", image},
    {"composite", composite}, {"trapezoids", trapezoids}, {"glyphs", glyphs},
    {"inferiors", inferiors},
};

// Returns a pointer into the static table, or null for an unknown name, which main answers with
// the usage text.
const Kind* findKind(const std::string& name) {
    for (const Kind& k : kKinds)
        if (name == k.name) return &k;
    return nullptr;
}

// Waits until the window is mapped; its background has been painted by
// then. (An exposure would never come for a window off the screen.)
void waitMapped(Display* dpy, Window window) {
    // StructureNotifyMask also brings other events, such as a move or resize, so they are read and
    // dropped until MapNotify comes. The window must have been created with this mask selected, or
    // the wait would not end.
    XEvent event;
    do XWindowEvent(dpy, window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
}

int draw(Display* dpy, const Kind& kind, int x, int y) {
    const int screen = DefaultScreen(dpy);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = colour(dpy, screen, "dark slate gray");
    attributes.border_pixel = colour(dpy, screen, "light gray");
    attributes.override_redirect = True;
    attributes.event_mask = StructureNotifyMask;
    Window window =
        XCreateWindow(dpy, RootWindow(dpy, screen), x, y, kWidth, kHeight, 3, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixel | CWBorderPixel | CWOverrideRedirect | CWEventMask, &attributes);
    const std::string title = std::string("ravix-xdraw ") + kind.name;
    XStoreName(dpy, window, title.c_str());
    Window child = XCreateSimpleWindow(dpy, window, kWidth - 50, kHeight - 40, 40, 30, 1, colour(dpy, screen, "black"),
                                       colour(dpy, screen, "khaki"));
    XMapWindow(dpy, child);
    XMapWindow(dpy, window);
    waitMapped(dpy, window);

    Target target{dpy, window, XCreateGC(dpy, window, 0, nullptr), screen};
    kind.draw(target);
    XFreeGC(dpy, target.gc);
    XSync(dpy, False);
    // The window outlives the connection, until `ravix-xdraw clear`.
    XSetCloseDownMode(dpy, RetainTemporary);
    std::printf("0x%lx\n", window);
    return errorsSeen ? 1 : 0;
}

int usage() {
    std::fprintf(stderr, "usage: ravix-xdraw KIND X Y | clear | kinds\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    // Answered before the display is opened, so the list can be had without an X server.
    if (command == "kinds") {
        for (const Kind& k : kKinds) std::printf("%s\n", k.name);
        return 0;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "ravix-xdraw: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(recordError);
    int result = 0;
    if (command == "clear" && argc == 2) {
        // Destroys what every client that ended in RetainTemporary mode left on this server, not
        // just the windows of this program.
        XKillClient(dpy, AllTemporary);
        XSync(dpy, False);
        result = errorsSeen ? 1 : 0;
    } else if (const Kind* kind = findKind(command); kind && argc == 4) {
        result = draw(dpy, *kind, std::atoi(argv[2]), std::atoi(argv[3]));
    } else {
        result = usage();
    }
    // Also reached after a usage error. Closing ends the client, and the close-down mode set in
    // draw() decides that its window stays.
    XCloseDisplay(dpy);
    return result;
}
