// SPDX-License-Identifier: MIT
// Compiles on every platform: each hook seam used the way the module's
// wrappers use it, so the servers' seam headers cannot drift apart.
#include "xsrv.h"

namespace {

// Shows one wrapper for each screen, picture and block hook, written through the seam macros so
// that a server whose types differ fails to compile. rvxSeamsCheck saves each server pointer in a
// CheckScreen record and puts a check function in its slot. A wrapper finds that record through
// the screen's private key, puts the saved pointer back, calls through the slot and, except when
// the screen closes, installs itself again.
RVX_PRIVATE_KEY(checkScreenKey, SCREEN);
RVX_PRIVATE_KEY(checkGCKey, GC);

// Holds the pointers each wrapper calls down to. A field has to be filled before its wrapper goes
// into the slot, because the wrapper restores from here without looking at the slot first.
struct CheckScreen {
    CloseScreenProcPtr CloseScreen;
    PaintWindowProcPtr PaintWindowBackground;
    PaintWindowProcPtr PaintWindowBorder;
    RestoreAreasProcPtr RestoreAreas;
    DisplayCursorProcPtr DisplayCursor;
    ScreenBlockHandlerProcPtr BlockHandler;
#if RVX_PICTURE_HAS_TRAPEZOIDS
    TrapezoidsProcPtr Trapezoids;
#endif
};

// The GC's tables as the server declares them (const on some servers).
using SavedFuncs = decltype(GC::funcs);
using SavedOps = decltype(GC::ops);
struct CheckGC {
    SavedFuncs savedFuncs;
    SavedOps savedOps;
};

CheckScreen* rec(ScreenPtr s) { return static_cast<CheckScreen*>(dixLookupPrivate(&s->devPrivates, checkScreenKey)); }

RVX_CLOSE_SCREEN_PROTO(checkCloseScreen) {
    // The slot keeps the saved function: unlike the other wrappers, this one does not put itself
    // back, since the screen is going away.
    pScreen->CloseScreen = rec(pScreen)->CloseScreen;
    return (*pScreen->CloseScreen)(RVX_CLOSE_SCREEN_ARGS);
}

void checkPaintWindowBackground(WindowPtr pWin, RegionPtr pRegion, int what) {
    ScreenPtr s = pWin->drawable.pScreen;
    // With the saved function in the slot during the call, a nested call through the slot reaches
    // the server's code instead of recursing into this wrapper.
    RVX_SCREEN_PAINT_WINDOW_BACKGROUND(s) = rec(s)->PaintWindowBackground;
    (*RVX_SCREEN_PAINT_WINDOW_BACKGROUND(s))(pWin, pRegion, what);
    RVX_SCREEN_PAINT_WINDOW_BACKGROUND(s) = checkPaintWindowBackground;
}

#if RVX_SCREEN_HAS_PAINT_WINDOW_BORDER
void checkPaintWindowBorder(WindowPtr pWin, RegionPtr pRegion, int what) {
    ScreenPtr s = pWin->drawable.pScreen;
    s->PaintWindowBorder = rec(s)->PaintWindowBorder;
    (*s->PaintWindowBorder)(pWin, pRegion, what);
    s->PaintWindowBorder = checkPaintWindowBorder;
}
#endif

#if RVX_SCREEN_HAS_RESTORE_AREAS
RegionPtr checkRestoreAreas(WindowPtr pWin, RegionPtr exposed) {
    ScreenPtr s = pWin->drawable.pScreen;
    s->RestoreAreas = rec(s)->RestoreAreas;
    // The result is held so that the wrapper can go back into the slot before returning.
    RegionPtr result = (*s->RestoreAreas)(pWin, exposed);
    s->RestoreAreas = checkRestoreAreas;
    return result;
}
#endif

RVX_DISPLAY_CURSOR_PROTO(checkDisplayCursor) {
    pScreen->DisplayCursor = rec(pScreen)->DisplayCursor;
    Bool shown = (*pScreen->DisplayCursor)(RVX_DISPLAY_CURSOR_ARGS);
    pScreen->DisplayCursor = checkDisplayCursor;
    // pCursor comes from the prototype macro. A null cursor gives FALSE even when the call below
    // reported success.
    return shown && pCursor;
}

RVX_SCREEN_BLOCK_HANDLER_PROTO(checkScreenBlockHandler) {
    ScreenPtr s = RVX_SCREEN_BLOCK_HANDLER_SCREEN;
    s->BlockHandler = rec(s)->BlockHandler;
    (*s->BlockHandler)(RVX_SCREEN_BLOCK_HANDLER_ARGS);
    s->BlockHandler = checkScreenBlockHandler;
}

#if RVX_PICTURE_HAS_TRAPEZOIDS
void checkTrapezoids(CARD8 op, PicturePtr pSrc, PicturePtr pDst, PictFormatPtr maskFormat, INT16 xSrc, INT16 ySrc,
                     int ntrap, xTrapezoid* traps) {
    // This hook sits in the picture screen, not the screen, but its saved pointer is still in the
    // screen's record.
    PictureScreenPtr ps = GetPictureScreenIfSet(pDst->pDrawable->pScreen);
    ps->Trapezoids = rec(pDst->pDrawable->pScreen)->Trapezoids;
    (*ps->Trapezoids)(op, pSrc, pDst, maskFormat, xSrc, ySrc, ntrap, traps);
    ps->Trapezoids = checkTrapezoids;
}
#endif

RVX_BLOCK_NOTIFY_PROTO(checkBlockNotify) {}
RVX_WAKEUP_NOTIFY_PROTO(checkWakeupNotify) {}

}  // namespace

// Installs every check wrapper; never called, only compiled.
extern "C" Bool rvxSeamsCheck(ScreenPtr s, CheckScreen* r, GCPtr pGC) {
    // The GC key is requested with its size before the lookup below uses it. A failure returns
    // before any hook has been replaced.
    if (!dixRequestPrivate(checkGCKey, sizeof(CheckGC)) || !dixSetPrivate(&s->devPrivates, checkScreenKey, r))
        return FALSE;
    CheckGC* g = static_cast<CheckGC*>(dixLookupPrivate(&pGC->devPrivates, checkGCKey));
    // Copying the tables out and funcs back in checks the declared types in both directions, const
    // or not.
    g->savedFuncs = pGC->funcs;
    g->savedOps = pGC->ops;
    pGC->funcs = g->savedFuncs;
    r->CloseScreen = s->CloseScreen;
    s->CloseScreen = checkCloseScreen;
    r->PaintWindowBackground = RVX_SCREEN_PAINT_WINDOW_BACKGROUND(s);
    RVX_SCREEN_PAINT_WINDOW_BACKGROUND(s) = checkPaintWindowBackground;
#if RVX_SCREEN_HAS_PAINT_WINDOW_BORDER
    r->PaintWindowBorder = s->PaintWindowBorder;
    s->PaintWindowBorder = checkPaintWindowBorder;
#endif
#if RVX_SCREEN_HAS_RESTORE_AREAS
    r->RestoreAreas = s->RestoreAreas;
    s->RestoreAreas = checkRestoreAreas;
#endif
    r->DisplayCursor = s->DisplayCursor;
    s->DisplayCursor = checkDisplayCursor;
    r->BlockHandler = s->BlockHandler;
    s->BlockHandler = checkScreenBlockHandler;
#if RVX_PICTURE_HAS_TRAPEZOIDS
    // Without a picture screen there is no trapezoid slot to wrap, so the step is skipped.
    if (PictureScreenPtr ps = GetPictureScreenIfSet(s)) {
        r->Trapezoids = ps->Trapezoids;
        ps->Trapezoids = checkTrapezoids;
    }
#endif
    const DisplayModeRec* shown = RVX_SCREEN_CURRENT_MODE(xf86Screens[s->myNum]);
    // A mode larger than the screen in either direction, say 1024 x 768 on 800 x 600, gives FALSE.
    if (shown->HDisplay > s->width || shown->VDisplay > s->height) return FALSE;
    return RegisterBlockAndWakeupHandlers(checkBlockNotify, checkWakeupNotify, NULL);
}

// A module option as the setup function reads it.
const char* checkModuleOption(pointer opts) { return RVX_MODULE_OPTION(opts, "DeferUpdateTime", "RAVIX_CHECK"); }
