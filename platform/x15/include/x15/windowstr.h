// SPDX-License-Identifier: MIT
/* Drawables: windows and pixmaps. */
#pragma once
#include "Xdefs.h"
#include "regionstr.h"

#define DRAWABLE_WINDOW 0
#define DRAWABLE_PIXMAP 1

typedef struct _Drawable {
    unsigned char type;    /* DRAWABLE_WINDOW or DRAWABLE_PIXMAP */
    unsigned char c_class; /* InputOutput or InputOnly */
    unsigned char depth;
    unsigned char bitsPerPixel;
    XID id;
    short x, y; /* screen origin (0, 0 for pixmaps) */
    unsigned short width, height;
    ScreenPtr pScreen;
    unsigned long serialNumber;
} DrawableRec;

typedef union _PixUnion {
    PixmapPtr pixmap;
    unsigned long pixel;
} PixUnion;

typedef struct _Window {
    DrawableRec drawable;
    PrivateRec* devPrivates;
    WindowPtr parent;
    WindowPtr nextSib;    /* next lower in the stacking order */
    WindowPtr prevSib;    /* next higher */
    WindowPtr firstChild; /* topmost child */
    WindowPtr lastChild;  /* bottom child */
    DDXPointRec origin;   /* position relative to the parent's inside */
    unsigned short borderWidth;
    unsigned short deliverableEvents;
    Mask eventMask;
    PixUnion background;
    PixUnion border;
    pointer backStorage;
    pointer optional;
    unsigned backgroundState : 2;
    unsigned borderIsPixel : 1;
    unsigned cursorIsNone : 1;
    unsigned backingStore : 2;
    unsigned saveUnder : 1;
    unsigned DIXsaveUnder : 1;
    unsigned bitGravity : 4;
    unsigned winGravity : 4;
    unsigned overrideRedirect : 1;
    unsigned visibility : 2;
    unsigned mapped : 1;
    unsigned realized : 1;
    unsigned viewable : 1;
    unsigned dontPropagate : 3;
    unsigned forcedBS : 1;
    RegionRec clipList;   /* visible inside, screen coordinates */
    RegionRec borderClip; /* visible inside plus border, screen coordinates */
    RegionRec winSize;
    RegionRec borderSize;
} WindowRec;

typedef struct _Pixmap {
    DrawableRec drawable;
    PrivateRec* devPrivates;
    int refcnt;
    int devKind;         /* bytes per row */
    DevUnion devPrivate; /* the pixels */
} PixmapRec;

/* What PaintWindowBackground and PaintWindowBorder are asked to paint. */
#define PW_BACKGROUND 0
#define PW_BORDER 1
