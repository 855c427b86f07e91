// SPDX-License-Identifier: MIT
/* XFree86 layer: per-screen driver records, display modes and the log. */
#pragma once
#include "Xdefs.h"

typedef enum {
    X_PROBED,
    X_CONFIG,
    X_DEFAULT,
    X_CMDLINE,
    X_NOTICE,
    X_ERROR, /* 5: the module logs every message with this type */
    X_WARNING,
    X_INFO,
    X_NONE,
    X_NOT_IMPLEMENTED,
    X_UNKNOWN = -1
} MessageType;

typedef struct _DisplayModeRec {
    struct _DisplayModeRec* prev;
    struct _DisplayModeRec* next;
    char* name;
    int status;
    int type;
    int Clock;
    int HDisplay, HSyncStart, HSyncEnd, HTotal, HSkew;
    int VDisplay, VSyncStart, VSyncEnd, VTotal, VScan;
    int Flags;
} DisplayModeRec, *DisplayModePtr;

/* The configuration's Display subsection of the screen. */
typedef struct _DispRec {
    int frameX0, frameY0;
    int virtualX, virtualY; /* 0 when the configuration gives no Virtual line */
    int depth;
    int fbbpp;
} DispRec, *DispPtr;

typedef struct _ScrnInfoRec {
    int driverVersion;
    char* driverName;
    ScreenPtr pScreen;
    int scrnIndex;
    Bool configured;
    int origIndex;
    int imageByteOrder;
    int bitmapScanlineUnit;
    int bitmapScanlinePad;
    int bitmapBitOrder;
    int numFormats;
    int depth;
    int bitsPerPixel;
    int virtualX, virtualY; /* the virtual size in effect */
    int displayWidth;
    DisplayModePtr modes;
    DisplayModePtr currentMode;
    DispPtr display;
    pointer driverPrivate;
} ScrnInfoRec, *ScrnInfoPtr;

X15_BEGIN_DECLS
extern ScrnInfoPtr* xf86Screens;
extern int xf86NumScreens;
void xf86Msg(MessageType type, const char* format, ...) __attribute__((format(printf, 2, 3)));
X15_END_DECLS
