// SPDX-License-Identifier: MIT
/* Colormaps and the colour allocation calls that do not touch the map. */
#pragma once
#include "Xdefs.h"

typedef struct _ColormapRec {
    VisualPtr pVisual;
    short c_class;
    short flags;
    XID mid;
    ScreenPtr pScreen;
    PrivateRec* devPrivates;
} ColormapRec;

X15_BEGIN_DECLS
/* Turns the 16-bit red, green and blue of item into the nearest pixel value
 * of the colormap, stored in item->pixel. */
void FakeAllocColor(ColormapPtr pmap, xColorItem* item);
void FakeFreeColor(ColormapPtr pmap, Pixel pixel);
X15_END_DECLS
