// SPDX-License-Identifier: MIT
/* X server regions: an extents box plus an optional data block with the
 * banded box list. A region with a null data pointer is its extents alone. */
#pragma once
#include "Xdefs.h"

typedef struct _Box {
    short x1, y1, x2, y2;
} BoxRec, *BoxPtr;

typedef struct _RegData {
    long size; /* capacity of the box array that follows */
    long numRects;
    /* BoxRec rects[size] follow */
} RegDataRec, *RegDataPtr;

typedef struct _Region {
    BoxRec extents;
    RegDataPtr data;
} RegionRec;

/* Ordering hints of miRectsToRegion. */
#define CT_NONE 0
#define CT_UNSORTED 6
#define CT_YSORTED 10
#define CT_YXSORTED 14
#define CT_YXBANDED 18

#define REGION_NUM_RECTS(reg) ((reg)->data ? (int)(reg)->data->numRects : 1)
#define REGION_RECTS(reg) ((reg)->data ? (BoxPtr)((reg)->data + 1) : &(reg)->extents)
#define REGION_NOTEMPTY(reg) (!((reg)->data && (reg)->data->numRects == 0))

X15_BEGIN_DECLS
extern BoxRec miEmptyBox;
extern RegDataRec miEmptyData;
extern RegDataRec miBrokenData;

RegionPtr miRegionCreate(BoxPtr rect, int size);
void miRegionInit(RegionPtr pReg, BoxPtr rect, int size);
void miRegionUninit(RegionPtr pReg);
void miRegionDestroy(RegionPtr pReg);
Bool miRegionCopy(RegionPtr dst, RegionPtr src);
Bool miIntersect(RegionPtr newReg, RegionPtr reg1, RegionPtr reg2);
Bool miUnion(RegionPtr newReg, RegionPtr reg1, RegionPtr reg2);
Bool miSubtract(RegionPtr regD, RegionPtr regM, RegionPtr regS);
void miTranslateRegion(RegionPtr pReg, int x, int y);
RegionPtr miRectsToRegion(int nrects, xRectangle* prect, int ctype);
Bool miRegionNotEmpty(RegionPtr pReg);
void miRegionEmpty(RegionPtr pReg);
void miRegionReset(RegionPtr pReg, BoxPtr pBox);
BoxPtr miRegionExtents(RegionPtr pReg);
int miRegionNumRects(RegionPtr pReg);
X15_END_DECLS
