// SPDX-License-Identifier: MIT
// The hooks' GC function and GC operation tables. The funcs table is in
// every GC created while the hooks are installed; the ops table only while
// the GC is validated for a viewable window with a non-empty clip, so
// drawing into pixmaps and hidden windows runs without any wrapper.
#pragma once
#include "xsrv.h"

extern "C" {
extern GCFuncs ravixCloneGCFuncs;
extern GCOps ravixCloneGCOps;

void ravixCloneValidateGC(GCPtr pGC, unsigned long changes, DrawablePtr pDrawable);
void ravixCloneChangeGC(GCPtr pGC, unsigned long mask);
void ravixCloneCopyGC(GCPtr pGCSrc, unsigned long mask, GCPtr pGCDst);
void ravixCloneDestroyGC(GCPtr pGC);
void ravixCloneChangeClip(GCPtr pGC, int type, pointer pValue, int nrects);
void ravixCloneDestroyClip(GCPtr pGC);
void ravixCloneCopyClip(GCPtr pGCDst, GCPtr pGCSrc);

// Operations with their own damage rule.
void ravixClonePutImage(DrawablePtr pDrawable, GCPtr pGC, int depth, int x, int y, int w, int h, int leftPad,
                        int format, char* pBits);
RegionPtr ravixCloneCopyArea(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy, int w, int h, int dstx,
                             int dsty);
void ravixClonePolyPoint(DrawablePtr pDrawable, GCPtr pGC, int mode, int npt, DDXPointPtr pts);
void ravixClonePolySegment(DrawablePtr pDrawable, GCPtr pGC, int nseg, xSegment* segs);
void ravixClonePolyRectangle(DrawablePtr pDrawable, GCPtr pGC, int nrects, xRectangle* rects);
void ravixClonePolyFillRect(DrawablePtr pDrawable, GCPtr pGC, int nrects, xRectangle* rects);

// Operations reported by the bounding area of what they can touch.
void ravixCloneFillSpans(DrawablePtr pDrawable, GCPtr pGC, int n, DDXPointPtr pts, int* widths, int sorted);
void ravixCloneSetSpans(DrawablePtr pDrawable, GCPtr pGC, char* src, DDXPointPtr pts, int* widths, int n, int sorted);
RegionPtr ravixCloneCopyPlane(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy, int w, int h, int dstx,
                              int dsty, unsigned long plane);
void ravixClonePolylines(DrawablePtr pDrawable, GCPtr pGC, int mode, int npt, DDXPointPtr pts);
void ravixClonePolyArc(DrawablePtr pDrawable, GCPtr pGC, int narcs, xArc* arcs);
void ravixCloneFillPolygon(DrawablePtr pDrawable, GCPtr pGC, int shape, int mode, int count, DDXPointPtr pts);
void ravixClonePolyFillArc(DrawablePtr pDrawable, GCPtr pGC, int narcs, xArc* arcs);
int ravixClonePolyText8(DrawablePtr pDrawable, GCPtr pGC, int x, int y, int count, char* chars);
int ravixClonePolyText16(DrawablePtr pDrawable, GCPtr pGC, int x, int y, int count, unsigned short* chars);
void ravixCloneImageText8(DrawablePtr pDrawable, GCPtr pGC, int x, int y, int count, char* chars);
void ravixCloneImageText16(DrawablePtr pDrawable, GCPtr pGC, int x, int y, int count, unsigned short* chars);
void ravixCloneImageGlyphBlt(DrawablePtr pDrawable, GCPtr pGC, int x, int y, unsigned int nglyph, CharInfoPtr* ppci,
                             pointer glyphBase);
void ravixClonePolyGlyphBlt(DrawablePtr pDrawable, GCPtr pGC, int x, int y, unsigned int nglyph, CharInfoPtr* ppci,
                            pointer glyphBase);
void ravixClonePushPixels(GCPtr pGC, PixmapPtr pBitmap, DrawablePtr pDrawable, int w, int h, int x, int y);
}
