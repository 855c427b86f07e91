// SPDX-License-Identifier: MIT
/* Render extension: pictures, glyphs and the picture screen's functions. */
#pragma once
#include "Xdefs.h"
#include "privates.h"

// Declares the records that Render drawing passes around and the hooks that receive them. A
// picture ties a drawable to a pixel format; the picture screen's Composite combines pictures into
// a destination, and Glyphs draws runs of text. The picture screen is found by looking up
// PictureScreenPrivateKey in the screen's devPrivates.
typedef struct _PictFormat {
    CARD32 id;
    CARD32 format;
    unsigned char type;
    unsigned char depth;
} PictFormatRec, *PictFormatPtr;

typedef struct _Picture {
    DrawablePtr pDrawable;
    PictFormatPtr pFormat;
    CARD32 format;
    int refcnt;
    XID id;
    PrivateRec* devPrivates;
} PictureRec, *PicturePtr;

typedef struct _xGlyphInfo {
    CARD16 width, height;
    INT16 x, y;       /* origin relative to the glyph's top-left pixel */
    INT16 xOff, yOff; /* pen advance */
} xGlyphInfo;

typedef struct _Glyph {
    CARD32 refcnt;
    PrivateRec* devPrivates;
    unsigned char sha1[20];
    xGlyphInfo info;
    /* host: 8-bit coverage, info.width x info.height */
    unsigned char* bits;
} GlyphRec, *GlyphPtr;

typedef struct _GlyphList {
    INT16 xOff, yOff;
    CARD8 len;
    PictFormatPtr format;
} GlyphListRec, *GlyphListPtr;

#define PictOpClear 0
#define PictOpSrc 1
#define PictOpOver 3

/* Picture formats: bits per pixel, type, then the alpha, red, green and blue
 * channel sizes, a nibble each. */
#define PICT_FORMAT(bpp, type, a, r, g, b) \
    (((CARD32)(bpp) << 24) | ((type) << 16) | ((a) << 12) | ((r) << 8) | ((g) << 4) | (b))
#define PICT_TYPE_A 1
#define PICT_TYPE_ARGB 2
#define PICT_a8r8g8b8 PICT_FORMAT(32, PICT_TYPE_ARGB, 8, 8, 8, 8)
#define PICT_x8r8g8b8 PICT_FORMAT(32, PICT_TYPE_ARGB, 0, 8, 8, 8)
// 16 << 24, 2 << 16, 5 << 8, 6 << 4 and 5 combine to 0x10020565; the alpha nibble is 0 because no
// bits hold alpha.
#define PICT_r5g6b5 PICT_FORMAT(16, PICT_TYPE_ARGB, 0, 5, 6, 5)
#define PICT_r3g3b2 PICT_FORMAT(8, PICT_TYPE_ARGB, 0, 3, 3, 2)
#define PICT_a8 PICT_FORMAT(8, PICT_TYPE_A, 8, 0, 0, 0)
#define PICT_a1 PICT_FORMAT(1, PICT_TYPE_A, 1, 0, 0, 0)
#define PictTypeDirect 1

typedef void (*CompositeProcPtr)(CARD8 op, PicturePtr pSrc, PicturePtr pMask, PicturePtr pDst, INT16 xSrc, INT16 ySrc,
                                 INT16 xMask, INT16 yMask, INT16 xDst, INT16 yDst, CARD16 width, CARD16 height);
typedef void (*GlyphsProcPtr)(CARD8 op, PicturePtr pSrc, PicturePtr pDst, PictFormatPtr maskFormat, INT16 xSrc,
                              INT16 ySrc, int nlist, GlyphListPtr lists, GlyphPtr* glyphs);

typedef struct _PictureScreen {
    int totalPictureSize;
    CompositeProcPtr Composite;
    GlyphsProcPtr Glyphs;
    pointer hostPrivate;
} PictureScreenRec, *PictureScreenPtr;

X15_BEGIN_DECLS
extern DevPrivateKey PictureScreenPrivateKey;
X15_END_DECLS

#define GetPictureScreenIfSet(s) ((PictureScreenPtr)dixLookupPrivate(&(s)->devPrivates, PictureScreenPrivateKey))
