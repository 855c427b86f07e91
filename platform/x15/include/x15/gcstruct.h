// SPDX-License-Identifier: MIT
/* Graphics contexts: the GC record with its function and operation tables,
 * and the font records the text operations draw with. */
#pragma once
#include "Xdefs.h"
#include "regionstr.h"
#include "windowstr.h"

// Declares the records that drawing passes through: a GC holds the drawing state and points to two
// function tables, one that manages the GC and one that draws with it. Changes to the state are
// collected as GC component bits, and ValidateGC brings the GC, including its composite clip, in
// line with the drawable before an operation from the ops table runs. Text operations take
// characters and the GC's font, while the glyph operations take CharInfo pointers that were
// already looked up. The constants at the end are the values that the GC's fields and the
// operations' arguments take.
typedef struct _xCharInfo {
    INT16 leftSideBearing;
    INT16 rightSideBearing;
    INT16 characterWidth;
    INT16 ascent;
    INT16 descent;
    CARD16 attributes;
} xCharInfo;

typedef struct _CharInfo {
    xCharInfo metrics;
    char* bits; /* glyph bitmap, rows padded to 32 bits, MSB first */
} CharInfoRec;

typedef struct _FontInfo {
    unsigned short firstCol, lastCol, firstRow, lastRow;
    unsigned short defaultCh;
    // The bounds summarise the metrics over the whole font, which lets code estimate the extent of
    // a string without visiting each glyph.
    xCharInfo minbounds;
    xCharInfo maxbounds;
    short fontAscent;
    short fontDescent;
} FontInfoRec;

typedef struct _Font {
    int refcnt;
    FontInfoRec info;
    CharInfoPtr glyphs; /* one per character, firstCol .. lastCol */
    pointer fontPrivate;
} FontRec;

#define FONTASCENT(f) ((f)->info.fontAscent)
#define FONTDESCENT(f) ((f)->info.fontDescent)
// field is pasted in as a member name, so it has to be an xCharInfo member such as ascent, not an
// expression.
#define FONTMAXBOUNDS(f, field) ((f)->info.maxbounds.field)
#define FONTMINBOUNDS(f, field) ((f)->info.minbounds.field)

// Functions that act on the GC itself. They are reached through the GC's funcs pointer, separately
// from ops, so either table can be replaced without the other.
typedef struct _GCFuncs {
    void (*ValidateGC)(GCPtr pGC, unsigned long stateChanges, DrawablePtr pDrawable);
    void (*ChangeGC)(GCPtr pGC, unsigned long mask);
    void (*CopyGC)(GCPtr pGCSrc, unsigned long mask, GCPtr pGCDst);
    void (*DestroyGC)(GCPtr pGC);
    // type tells how pvalue is to be read; with CT_REGION it is a region.
    void (*ChangeClip)(GCPtr pGC, int type, pointer pvalue, int nrects);
    void (*DestroyClip)(GCPtr pGC);
    // The destination comes first here, while CopyGC takes the source first. Both are GCPtr, so
    // the compiler does not notice swapped arguments.
    void (*CopyClip)(GCPtr pgcDst, GCPtr pgcSrc);
    DevUnion devPrivate;
} GCFuncs;

typedef struct _GCOps {
    void (*FillSpans)(DrawablePtr pDrawable, GCPtr pGC, int nInit, DDXPointPtr pptInit, int* pwidthInit, int fSorted);
    void (*SetSpans)(DrawablePtr pDrawable, GCPtr pGC, char* psrc, DDXPointPtr ppt, int* pwidth, int nspans,
                     int fSorted);
    void (*PutImage)(DrawablePtr pDrawable, GCPtr pGC, int depth, int x, int y, int w, int h, int leftPad, int format,
                     char* pBits);
    RegionPtr (*CopyArea)(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy, int w, int h, int dstx,
                          int dsty);
    RegionPtr (*CopyPlane)(DrawablePtr pSrcDrawable, DrawablePtr pDstDrawable, GCPtr pGC, int srcx, int srcy, int width,
                           int height, int dstx, int dsty, unsigned long bitPlane);
    void (*PolyPoint)(DrawablePtr pDrawable, GCPtr pGC, int mode, int npt, DDXPointPtr pptInit);
    void (*Polylines)(DrawablePtr pDrawable, GCPtr pGC, int mode, int npt, DDXPointPtr pptInit);
    void (*PolySegment)(DrawablePtr pDrawable, GCPtr pGC, int nseg, xSegment* pSegs);
    void (*PolyRectangle)(DrawablePtr pDrawable, GCPtr pGC, int nrects, xRectangle* pRects);
    void (*PolyArc)(DrawablePtr pDrawable, GCPtr pGC, int narcs, xArc* parcs);
    void (*FillPolygon)(DrawablePtr pDrawable, GCPtr pGC, int shape, int mode, int count, DDXPointPtr pPts);
    void (*PolyFillRect)(DrawablePtr pDrawable, GCPtr pGC, int nrectFill, xRectangle* prectInit);
    void (*PolyFillArc)(DrawablePtr pDrawable, GCPtr pGC, int narcs, xArc* parcs);
    int (*PolyText8)(DrawablePtr pDrawable, GCPtr pGC, int x, int y, int count, char* chars);
    int (*PolyText16)(DrawablePtr pDrawable, GCPtr pGC, int x, int y, int count, unsigned short* chars);
    void (*ImageText8)(DrawablePtr pDrawable, GCPtr pGC, int x, int y, int count, char* chars);
    void (*ImageText16)(DrawablePtr pDrawable, GCPtr pGC, int x, int y, int count, unsigned short* chars);
    void (*ImageGlyphBlt)(DrawablePtr pDrawable, GCPtr pGC, int x, int y, unsigned int nglyph, CharInfoPtr* ppci,
                          pointer pglyphBase);
    void (*PolyGlyphBlt)(DrawablePtr pDrawable, GCPtr pGC, int x, int y, unsigned int nglyph, CharInfoPtr* ppci,
                         pointer pglyphBase);
    void (*PushPixels)(GCPtr pGC, PixmapPtr pBitMap, DrawablePtr pDst, int w, int h, int x, int y);
    DevUnion devPrivate;
} GCOps;

typedef struct _GC {
    ScreenPtr pScreen;
    unsigned char depth;
    unsigned char alu;
    unsigned short lineWidth;
    unsigned short dashOffset;
    unsigned short numInDashList;
    unsigned char* dash;
    unsigned int lineStyle : 2;
    unsigned int capStyle : 2;
    unsigned int joinStyle : 2;
    unsigned int fillStyle : 2;
    unsigned int fillRule : 1;
    unsigned int arcMode : 1;
    unsigned int subWindowMode : 1;
    unsigned int graphicsExposures : 1;
    unsigned int clientClipType : 2;
    unsigned int miTranslate : 1;
    unsigned int tileIsPixel : 1;
    unsigned int fExpose : 1;
    unsigned int freeCompClip : 1;
    unsigned long planemask;
    unsigned long fgPixel;
    unsigned long bgPixel;
    PixUnion tile;
    PixmapPtr stipple;
    DDXPointRec patOrg;
    FontPtr font;
    DDXPointRec clipOrg;
    DDXPointRec lastWinOrg;
    pointer clientClip;
    unsigned long stateChanges;
    unsigned long serialNumber;
    GCFuncs* funcs;
    GCOps* ops;
    PrivateRec* devPrivates;
    /* Where drawing through this GC may land, in screen coordinates: the
     * drawable's clip intersected with the client clip, set by ValidateGC. */
    RegionPtr pCompositeClip;
} GC;

/* Clip types of ChangeClip. */
#define CT_NONE_CLIP 0
#define CT_REGION 2

/* GC components, as ChangeGC, CopyGC and the GC's stateChanges name them. */
#define GCFunction (1L << 0)
// Each component is one bit, so several changes combine with OR: GCForeground | GCBackground is
// 0xC.
#define GCPlaneMask (1L << 1)
#define GCForeground (1L << 2)
#define GCBackground (1L << 3)
#define GCLineWidth (1L << 4)
#define GCLineStyle (1L << 5)
#define GCCapStyle (1L << 6)
#define GCJoinStyle (1L << 7)
#define GCFillStyle (1L << 8)
#define GCFillRule (1L << 9)
#define GCTile (1L << 10)
#define GCStipple (1L << 11)
#define GCTileStipXOrigin (1L << 12)
#define GCTileStipYOrigin (1L << 13)
#define GCFont (1L << 14)
#define GCSubwindowMode (1L << 15)
#define GCGraphicsExposures (1L << 16)
#define GCClipXOrigin (1L << 17)
#define GCClipYOrigin (1L << 18)
#define GCClipMask (1L << 19)
#define GCDashOffset (1L << 20)
#define GCDashList (1L << 21)
// The highest component is bit 22, so a full mask also fits where long has 32 bits.
#define GCArcMode (1L << 22)

/* Values of GC components. */
#define GXcopy 0x3
#define LineSolid 0
#define LineOnOffDash 1
#define LineDoubleDash 2
#define JoinMiter 0
#define JoinRound 1
#define JoinBevel 2
#define FillSolid 0
#define FillTiled 1
#define FillStippled 2
#define FillOpaqueStippled 3
#define EvenOddRule 0
#define WindingRule 1
#define ArcChord 0
#define ArcPieSlice 1

/* Shapes of FillPolygon. */
#define Complex 0
// The outline may be concave but does not cross itself; Convex promises more and lets a simpler
// fill be used.
#define Nonconvex 1
#define Convex 2
