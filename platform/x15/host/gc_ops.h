// SPDX-License-Identifier: MIT
// The host's GC operations, one per member of the GCOps table, in the
// files of their kind. They draw with the GC's foreground (and background
// where an operation paints both), the copy raster operation and all
// planes, solid fill style, inside the GC's composite clip.
#pragma once
#include "xsrv.h"

namespace x15host {

// Fills and spans.
void opFillSpans(DrawablePtr d, GCPtr gc, int n, DDXPointPtr points, int* widths, int sorted);
void opSetSpans(DrawablePtr d, GCPtr gc, char* src, DDXPointPtr points, int* widths, int n, int sorted);
void opFillPolygon(DrawablePtr d, GCPtr gc, int shape, int mode, int count, DDXPointPtr points);
void opPolyFillRect(DrawablePtr d, GCPtr gc, int n, xRectangle* rects);
void opPolyFillArc(DrawablePtr d, GCPtr gc, int n, xArc* arcs);

// Points, lines and outlines.
void opPolyPoint(DrawablePtr d, GCPtr gc, int mode, int n, DDXPointPtr points);
void opPolylines(DrawablePtr d, GCPtr gc, int mode, int n, DDXPointPtr points);
void opPolySegment(DrawablePtr d, GCPtr gc, int n, xSegment* segments);
void opPolyRectangle(DrawablePtr d, GCPtr gc, int n, xRectangle* rects);
void opPolyArc(DrawablePtr d, GCPtr gc, int n, xArc* arcs);

// Images and copies.
void opPutImage(DrawablePtr d, GCPtr gc, int depth, int x, int y, int w, int h, int leftPad, int format, char* bits);
RegionPtr opCopyArea(DrawablePtr src, DrawablePtr dst, GCPtr gc, int sx, int sy, int w, int h, int dx, int dy);
RegionPtr opCopyPlane(DrawablePtr src, DrawablePtr dst, GCPtr gc, int sx, int sy, int w, int h, int dx, int dy,
                      unsigned long plane);
void opPushPixels(GCPtr gc, PixmapPtr bitmap, DrawablePtr d, int w, int h, int x, int y);

// Text and glyphs.
int opPolyText8(DrawablePtr d, GCPtr gc, int x, int y, int count, char* chars);
int opPolyText16(DrawablePtr d, GCPtr gc, int x, int y, int count, unsigned short* chars);
void opImageText8(DrawablePtr d, GCPtr gc, int x, int y, int count, char* chars);
void opImageText16(DrawablePtr d, GCPtr gc, int x, int y, int count, unsigned short* chars);
void opImageGlyphBlt(DrawablePtr d, GCPtr gc, int x, int y, unsigned n, CharInfoPtr* glyphs, pointer base);
void opPolyGlyphBlt(DrawablePtr d, GCPtr gc, int x, int y, unsigned n, CharInfoPtr* glyphs, pointer base);

}  // namespace x15host
