// SPDX-License-Identifier: MIT
// The drawing hooks' records: one per screen, with the desktop the hooks
// report to and every screen and picture member they replaced; one per GC,
// in the GC's privates, with the GC's own tables while the hooks' tables are
// installed.
#pragma once
#include "xsrv.h"

struct XserverDesktop;

// The GC's tables as the server declares them (const on some servers).
using SavedGCFuncs = decltype(GC::funcs);
using SavedGCOps = decltype(GC::ops);

struct RavixCloneScreenRec {
    XserverDesktop* desktop;
    CloseScreenProcPtr CloseScreen;
    CreateGCProcPtr CreateGC;
    PaintWindowProcPtr PaintWindowBackground;
    PaintWindowProcPtr PaintWindowBorder;
    CopyWindowProcPtr CopyWindow;
    ClearToBackgroundProcPtr ClearToBackground;
    RestoreAreasProcPtr RestoreAreas;
    InstallColormapProcPtr InstallColormap;
    StoreColorsProcPtr StoreColors;
    DisplayCursorProcPtr DisplayCursor;
    ScreenBlockHandlerProcPtr BlockHandler;
    CompositeProcPtr Composite;
    GlyphsProcPtr Glyphs;
#if RVX_PICTURE_HAS_TRAPEZOIDS
    TrapezoidsProcPtr Trapezoids;
    TrianglesProcPtr Triangles;
    AddTrapsProcPtr AddTraps;
    AddTrianglesProcPtr AddTriangles;
#endif
};

struct RavixCloneGCRec {
    SavedGCFuncs savedFuncs;  // the funcs the hooks replaced
    SavedGCOps savedOps;      // the ops the hooks replaced; null while the GC draws to no viewable window
};
static_assert(sizeof(void*) != 4 || sizeof(RavixCloneGCRec) == 8, "8 bytes of GC privates on the 32-bit server");

// Reserves the per-GC record in every GC created from now on.
Bool ravixCloneRequestGCRec();
// Attaches the screen record to the screen.
Bool ravixCloneSetScreenRec(ScreenPtr screen, RavixCloneScreenRec* rec);
// Null when the screen is not hooked.
RavixCloneScreenRec* ravixCloneScreenRecOf(ScreenPtr screen);
RavixCloneGCRec* ravixCloneGCRecOf(GCPtr gc);
