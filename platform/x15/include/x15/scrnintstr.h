// SPDX-License-Identifier: MIT
/* The screen record, its function table, visuals, depths and the server's
 * screen list. */
#pragma once
#include "Xdefs.h"
#include "regionstr.h"
#include "windowstr.h"

// Lays out the screen record: its geometry, depths and visuals, followed by the table of functions
// through which drawing, colormap, cursor and event-loop work reaches a screen. The server's
// screen list and WindowTable share one index, the screen number, which each record repeats in
// myNum. A hook that is given only a number therefore gets its record from screenInfo.screens, and
// its private data from that record's devPrivates.
#define MAXSCREENS 16
#define MAXFORMATS 8

typedef struct _PixmapFormat {
    unsigned char depth;
    unsigned char bitsPerPixel;
    // Rows are padded to a multiple of this many bits: 5 pixels of 8 bits with a pad of 32 take 64
    // bits, not 40.
    unsigned char scanlinePad;
} PixmapFormatRec;

/* Visual classes. */
#define StaticGray 0
// Odd classes have colormaps that clients can change, even ones have fixed colormaps: PseudoColor
// (3) is writable, TrueColor (4) is not.
#define GrayScale 1
#define StaticColor 2
#define PseudoColor 3
#define TrueColor 4
#define DirectColor 5

typedef struct _Visual {
    VisualID vid;
    short c_class;
    short bitsPerRGBValue;
    short ColormapEntries;
    short nplanes;
    unsigned long redMask, greenMask, blueMask;
    // Each offset is the position of its mask's lowest bit: a red mask of 0xF800 goes with offset
    // 11.
    int offsetRed, offsetGreen, offsetBlue;
} VisualRec;

typedef struct _Depth {
    unsigned char depth;
    short numVids;
    VisualID* vids;
} DepthRec;

typedef struct _Screen ScreenRec;

typedef Bool (*CloseScreenProcPtr)(int index, ScreenPtr pScreen);
typedef void (*GetImageProcPtr)(DrawablePtr pDrawable, int sx, int sy, int w, int h, unsigned int format,
                                unsigned long planeMask, char* pdstLine);
typedef void (*PaintWindowProcPtr)(WindowPtr pWindow, RegionPtr pRegion, int what);
typedef void (*CopyWindowProcPtr)(WindowPtr pWindow, DDXPointRec ptOldOrg, RegionPtr prgnSrc);
typedef void (*ClearToBackgroundProcPtr)(WindowPtr pWindow, int x, int y, int w, int h, Bool generateExposures);
typedef RegionPtr (*RestoreAreasProcPtr)(WindowPtr pWindow, RegionPtr prgnExposed);
typedef void (*InstallColormapProcPtr)(ColormapPtr pColormap);
typedef void (*StoreColorsProcPtr)(ColormapPtr pColormap, int ndef, xColorItem* pdef);
typedef int (*ListInstalledColormapsProcPtr)(ScreenPtr pScreen, XID* pmaps);
typedef Bool (*DisplayCursorProcPtr)(ScreenPtr pScreen, CursorPtr pCursor);
typedef Bool (*CreateGCProcPtr)(GCPtr pGC);
typedef void (*ScreenBlockHandlerProcPtr)(int screenNum, pointer blockData, pointer pTimeout, pointer pReadmask);
typedef void (*ScreenWakeupHandlerProcPtr)(int screenNum, pointer wakeupData, unsigned long result, pointer pReadMask);
typedef PixmapPtr (*CreatePixmapProcPtr)(ScreenPtr pScreen, int width, int height, int depth, unsigned usage_hint);
typedef Bool (*DestroyPixmapProcPtr)(PixmapPtr pPixmap);

struct _Screen {
    int myNum; /* index of this screen in screenInfo.screens */
    XID id;
    short width, height; /* size in pixels */
    short mmWidth, mmHeight;
    short numDepths;
    unsigned char rootDepth;
    DepthRec* allowedDepths;
    unsigned long rootVisual;
    unsigned long defColormap;
    short minInstalledCmaps, maxInstalledCmaps;
    char backingStoreSupport, saveUnderSupport;
    unsigned long whitePixel, blackPixel;
    short numVisuals;
    VisualRec* visuals;
    PrivateRec* devPrivates;

    // A wrapper saves the old pointer here, puts it back while calling down, then saves and
    // installs again, so that layers which change the member during the call are kept.
    CloseScreenProcPtr CloseScreen;
    GetImageProcPtr GetImage;
    // Background and border have separate members of one type, so code that must see both kinds of
    // painting has to wrap both.
    PaintWindowProcPtr PaintWindowBackground;
    PaintWindowProcPtr PaintWindowBorder;
    CopyWindowProcPtr CopyWindow;
    ClearToBackgroundProcPtr ClearToBackground;
    RestoreAreasProcPtr RestoreAreas;
    CreatePixmapProcPtr CreatePixmap;
    DestroyPixmapProcPtr DestroyPixmap;
    DisplayCursorProcPtr DisplayCursor;
    CreateGCProcPtr CreateGC;
    InstallColormapProcPtr InstallColormap;
    StoreColorsProcPtr StoreColors;
    ListInstalledColormapsProcPtr ListInstalledColormaps;
    ScreenBlockHandlerProcPtr BlockHandler;
    ScreenWakeupHandlerProcPtr WakeupHandler;
    pointer blockData;
    pointer wakeupData;
};

typedef struct _ScreenInfo {
    int imageByteOrder;
    int bitmapScanlineUnit;
    int bitmapScanlinePad;
    int bitmapBitOrder;
    int numPixmapFormats;
    PixmapFormatRec formats[MAXFORMATS];
    int arraySize;
    int numScreens;
    // Only the first numScreens entries are in use.
    ScreenPtr screens[MAXSCREENS];
} ScreenInfo;

X15_BEGIN_DECLS
extern ScreenInfo screenInfo;
/* Root window of every screen, indexed by screen number. */
extern WindowPtr* WindowTable;
X15_END_DECLS
