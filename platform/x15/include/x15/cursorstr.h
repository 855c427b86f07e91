// SPDX-License-Identifier: MIT
/* Cursors: the shared bitmap record and the per-cursor colours. */
#pragma once
#include "Xdefs.h"

typedef struct _CursorBits {
    unsigned char* source; /* rows padded to 32 bits, least significant bit first */
    unsigned char* mask;   /* same layout; 1 = the pixel is shown */
    Bool emptyMask;
    unsigned short width, height, xhot, yhot;
    int refcnt;
    PrivateRec* devPrivates;
    CARD32* argb;
} CursorBits;

typedef struct _Cursor {
    CursorBitsPtr bits;
    unsigned short foreRed, foreGreen, foreBlue;
    unsigned short backRed, backGreen, backBlue;
    int refcnt;
    PrivateRec* devPrivates;
    XID id;
} CursorRec;
