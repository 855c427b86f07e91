// SPDX-License-Identifier: MIT
// Core drawing requests of a client, run as the server's dispatch runs
// them: the drawable and GC are checked (same screen, same depth), the GC is
// validated through gc->funcs->ValidateGC when its state changed or it was
// last validated for another drawable or an older state of this one, and
// then the GC's operation runs through gc->ops. A module that wraps the
// GC's funcs and ops sees every call. Each returns the request's status
// (Success, BadMatch, BadValue, ...).
//
// The host's own operations draw with the copy raster operation on all
// planes and the solid fill style; alu, plane mask, dashes, tiles and
// stipples are kept in the GC but not applied.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "xsrv.h"

namespace x15host {

// Values of a ChangeGC request; only the components named in its mask count.
struct GCValues {
    int function = GXcopy;
    unsigned long planeMask = ~0ul;
    unsigned long foreground = 0;
    unsigned long background = 1;
    int lineWidth = 0;
    int lineStyle = LineSolid;
    int capStyle = CapButt;
    int joinStyle = JoinMiter;
    int fillStyle = FillSolid;
    int fillRule = EvenOddRule;
    PixmapPtr tile = nullptr;
    PixmapPtr stipple = nullptr;
    int tileStipXOrigin = 0, tileStipYOrigin = 0;
    FontPtr font = nullptr;
    int subwindowMode = ClipByChildren;
    bool graphicsExposures = true;
    int clipXOrigin = 0, clipYOrigin = 0;
    int dashOffset = 0;
    int arcMode = ArcPieSlice;
};

// Sets the masked components (GC* bits); GCClipMask removes the client clip.
// Then the GC's funcs->ChangeGC runs with the mask.
int changeGC(GCPtr gc, unsigned long mask, const GCValues& values);
// Copies the masked components from src to dst (CopyClip for GCClipMask),
// then dst's funcs->CopyGC runs.
int copyGC(GCPtr src, GCPtr dst, unsigned long mask);
// The client clip becomes the rectangles placed at the origin, through
// funcs->ChangeClip; no rectangles clip everything away.
int setClipRectangles(GCPtr gc, int xOrigin, int yOrigin, const std::vector<xRectangle>& rects,
                      int ordering = CT_UNSORTED);

int fillSpans(DrawablePtr d, GCPtr gc, const std::vector<DDXPointRec>& points, const std::vector<int>& widths);
// Pixels of each span start on a 32-bit boundary of pixels.
int setSpans(DrawablePtr d, GCPtr gc, const void* pixels, const std::vector<DDXPointRec>& points,
             const std::vector<int>& widths);
// ZPixmap (rows padded to 32 bits) or XYPixmap at the drawable's depth, or
// XYBitmap (depth 1) painted with foreground and background.
int putImage(DrawablePtr d, GCPtr gc, int depth, int x, int y, int w, int h, int leftPad, int format, const void* bits);
// Pixels whose source is not visible are not copied; with graphics
// exposures on, they are left in lastGraphicsExposures().
int copyArea(DrawablePtr src, DrawablePtr dst, GCPtr gc, int sx, int sy, int w, int h, int dx, int dy);
int copyPlane(DrawablePtr src, DrawablePtr dst, GCPtr gc, int sx, int sy, int w, int h, int dx, int dy,
              unsigned long plane);
// The areas (destination coordinates) the last CopyArea or CopyPlane could
// not copy, as GraphicsExpose events would name them.
const std::vector<BoxRec>& lastGraphicsExposures();

int polyPoint(DrawablePtr d, GCPtr gc, int mode, const std::vector<DDXPointRec>& points);
int polyLine(DrawablePtr d, GCPtr gc, int mode, const std::vector<DDXPointRec>& points);
int polySegment(DrawablePtr d, GCPtr gc, const std::vector<xSegment>& segments);
int polyRectangle(DrawablePtr d, GCPtr gc, const std::vector<xRectangle>& rects);
int polyArc(DrawablePtr d, GCPtr gc, const std::vector<xArc>& arcs);
int fillPoly(DrawablePtr d, GCPtr gc, int shape, int mode, const std::vector<DDXPointRec>& points);
int polyFillRect(DrawablePtr d, GCPtr gc, const std::vector<xRectangle>& rects);
int polyFillArc(DrawablePtr d, GCPtr gc, const std::vector<xArc>& arcs);

// Text in the GC's font; endX (when given) receives the pen position after
// the text. Two-byte characters are row << 8 | column.
int polyText8(DrawablePtr d, GCPtr gc, int x, int y, const std::string& text, int* endX = nullptr);
int polyText16(DrawablePtr d, GCPtr gc, int x, int y, const std::vector<uint16_t>& text, int* endX = nullptr);
int imageText8(DrawablePtr d, GCPtr gc, int x, int y, const std::string& text);
int imageText16(DrawablePtr d, GCPtr gc, int x, int y, const std::vector<uint16_t>& text);
// The server-internal glyph blits, with character records of any font.
int polyGlyphBlt(DrawablePtr d, GCPtr gc, int x, int y, const std::vector<CharInfoPtr>& glyphs);
int imageGlyphBlt(DrawablePtr d, GCPtr gc, int x, int y, const std::vector<CharInfoPtr>& glyphs);
// The depth-1 pixmap's set pixels paint the foreground at (x, y).
int pushPixels(GCPtr gc, PixmapPtr bitmap, DrawablePtr d, int w, int h, int x, int y);

}  // namespace x15host
