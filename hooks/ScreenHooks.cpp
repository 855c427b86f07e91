// SPDX-License-Identifier: MIT
// Installing the hooks on the screen, tearing the mirror down when the
// screen closes, and the wrappers of the screen's window, colormap, cursor
// and block-handler members.
#include "hooks/ScreenHooks.h"

#include "desktop/HookReports.h"
#include "hooks/HookRegion.h"
#include "hooks/Unwrapped.h"
#include "hooks/XvHandOff.h"

namespace {

template <typename Proc>
void wrap(Proc& saved, Proc& member, Proc hook) {
    saved = member;
    member = hook;
}

RavixCloneScreenRec* recOf(WindowPtr window) { return ravixCloneScreenRecOf(window->drawable.pScreen); }

// Painting the given region of the window, reported as changed.
template <typename Proc, typename Draw>
auto paintReportingRegion(WindowPtr window, Proc& member, Proc wrapped, RegionPtr region, Draw draw) {
    ScreenPtr screen = window->drawable.pScreen;
    Unwrapped restore(member, wrapped);
    HookRegion area(screen);
    area.initCopy(screen, region);
    return drawThenReport(area, draw);
}

}  // namespace

extern "C" {

Bool ravixCloneHooksInit(ScreenPtr screen) {
    static const char fn[] = "ravixCloneHooksInit";
    if (!ravixCloneRequestGCRec()) {
        xf86Msg(X_ERROR, "%s: failed to get GC key\n", fn);
        return FALSE;
    }
    auto* rec = static_cast<RavixCloneScreenRec*>(Xalloc(sizeof(RavixCloneScreenRec)));
    if (!rec) {
        xf86Msg(X_ERROR, "%s: failed to alloc ScreenRec\n", fn);
        return FALSE;
    }
    if (!ravixCloneSetScreenRec(screen, rec)) {
        xf86Msg(X_ERROR, "%s: failed to set ScreenKey\n", fn);
        Xfree(rec);
        return FALSE;
    }
    *rec = RavixCloneScreenRec{};
    rec->desktop = ravix::moduleDesktop();

    wrap(rec->CloseScreen, screen->CloseScreen, ravixCloneCloseScreen);
    wrap(rec->CreateGC, screen->CreateGC, ravixCloneCreateGC);
    wrap(rec->PaintWindowBackground, RVX_SCREEN_PAINT_WINDOW_BACKGROUND(screen), ravixClonePaintWindowBackground);
#if RVX_SCREEN_HAS_PAINT_WINDOW_BORDER
    wrap(rec->PaintWindowBorder, screen->PaintWindowBorder, ravixClonePaintWindowBorder);
#endif
    wrap(rec->CopyWindow, screen->CopyWindow, ravixCloneCopyWindow);
    wrap(rec->ClearToBackground, screen->ClearToBackground, ravixCloneClearToBackground);
#if RVX_SCREEN_HAS_RESTORE_AREAS
    wrap(rec->RestoreAreas, screen->RestoreAreas, ravixCloneRestoreAreas);
#endif
    wrap(rec->InstallColormap, screen->InstallColormap, ravixCloneInstallColormap);
    wrap(rec->StoreColors, screen->StoreColors, ravixCloneStoreColors);
    wrap(rec->DisplayCursor, screen->DisplayCursor, ravixCloneDisplayCursor);
    wrap(rec->BlockHandler, screen->BlockHandler, ravixCloneBlockHandler);

    auto* picture = static_cast<PictureScreenPtr>(dixLookupPrivate(&screen->devPrivates, PictureScreenPrivateKey));
    if (!picture) return TRUE;
    wrap(rec->Composite, picture->Composite, ravixCloneComposite);
    wrap(rec->Glyphs, picture->Glyphs, ravixCloneGlyphs);
#if RVX_PICTURE_HAS_TRAPEZOIDS
    wrap(rec->Trapezoids, picture->Trapezoids, ravixCloneTrapezoids);
    wrap(rec->Triangles, picture->Triangles, ravixCloneTriangles);
    wrap(rec->AddTraps, picture->AddTraps, ravixCloneAddTraps);
    wrap(rec->AddTriangles, picture->AddTriangles, ravixCloneAddTriangles);
#endif
    return TRUE;
}

// The picture members keep their wrappers: the picture screen goes with
// the screen. The Xv records get back what the hand-off changed, for the Xv
// layer's own close.
RVX_CLOSE_SCREEN_PROTO(ravixCloneCloseScreen) {
    RavixCloneScreenRec* rec = ravixCloneScreenRecOf(pScreen);
    pScreen->CloseScreen = rec->CloseScreen;
    pScreen->CreateGC = rec->CreateGC;
    RVX_SCREEN_PAINT_WINDOW_BACKGROUND(pScreen) = rec->PaintWindowBackground;
#if RVX_SCREEN_HAS_PAINT_WINDOW_BORDER
    pScreen->PaintWindowBorder = rec->PaintWindowBorder;
#endif
    pScreen->CopyWindow = rec->CopyWindow;
    pScreen->ClearToBackground = rec->ClearToBackground;
#if RVX_SCREEN_HAS_RESTORE_AREAS
    pScreen->RestoreAreas = rec->RestoreAreas;
#endif
    pScreen->InstallColormap = rec->InstallColormap;
    pScreen->StoreColors = rec->StoreColors;
    pScreen->DisplayCursor = rec->DisplayCursor;
    pScreen->BlockHandler = rec->BlockHandler;
    ravix::undoXvHandOff(pScreen);

    XserverDesktop* desktop = rec->desktop;
    Xfree(rec);
    ravix::reportScreenClosing(desktop);
    xf86Msg(X_ERROR, "\nKVQ: %s: zv_close done\n", "ravixCloneCloseScreen");
    return (*pScreen->CloseScreen)(RVX_CLOSE_SCREEN_ARGS);
}

void ravixClonePaintWindowBackground(WindowPtr pWin, RegionPtr pRegion, int what) {
    ScreenPtr screen = pWin->drawable.pScreen;
    paintReportingRegion(pWin, RVX_SCREEN_PAINT_WINDOW_BACKGROUND(screen), recOf(pWin)->PaintWindowBackground, pRegion,
                         [&] { (*RVX_SCREEN_PAINT_WINDOW_BACKGROUND(screen))(pWin, pRegion, what); });
}

#if RVX_SCREEN_HAS_PAINT_WINDOW_BORDER
void ravixClonePaintWindowBorder(WindowPtr pWin, RegionPtr pRegion, int what) {
    ScreenPtr screen = pWin->drawable.pScreen;
    paintReportingRegion(pWin, screen->PaintWindowBorder, recOf(pWin)->PaintWindowBorder, pRegion,
                         [&] { (*screen->PaintWindowBorder)(pWin, pRegion, what); });
}
#endif

#if RVX_SCREEN_HAS_RESTORE_AREAS
RegionPtr ravixCloneRestoreAreas(WindowPtr pWin, RegionPtr prgnExposed) {
    ScreenPtr screen = pWin->drawable.pScreen;
    return paintReportingRegion(pWin, screen->RestoreAreas, recOf(pWin)->RestoreAreas, prgnExposed,
                                [&] { return (*screen->RestoreAreas)(pWin, prgnExposed); });
}
#endif

// The window moved by (dx, dy): what was visible of it at its old place
// moves along, as far as the window and its border are visible now.
void ravixCloneCopyWindow(WindowPtr pWin, DDXPointRec ptOldOrg, RegionPtr prgnSrc) {
    ScreenPtr screen = pWin->drawable.pScreen;
    Unwrapped restore(screen->CopyWindow, recOf(pWin)->CopyWindow);
    const int dx = pWin->drawable.x - ptOldOrg.x, dy = pWin->drawable.y - ptOldOrg.y;
    HookRegion area(screen);
    area.initCopy(screen, prgnSrc);
    area.translate(dx, dy);
    area.clipTo(&pWin->borderClip);
    (*screen->CopyWindow)(pWin, ptOldOrg, prgnSrc);
    reportCopied(area, dx, dy);
}

// A width or height of 0 reaches to the window's right or bottom edge. With
// exposures the background is painted (and reported) by the exposure.
void ravixCloneClearToBackground(WindowPtr pWin, int x, int y, int w, int h, Bool generateExposures) {
    ScreenPtr screen = pWin->drawable.pScreen;
    Unwrapped restore(screen->ClearToBackground, recOf(pWin)->ClearToBackground);
    const DrawableRec& d = pWin->drawable;
    const long left = long(d.x) + x, top = long(d.y) + y;
    BoxRec box = boxBetween(left, top, w ? left + w : long(d.x) + d.width, h ? top + h : long(d.y) + d.height);
    HookRegion area(screen);
    area.initBox(screen, &box);
    area.clipTo(&pWin->clipList);
    (*screen->ClearToBackground)(pWin, x, y, w, h, generateExposures);
    if (!generateExposures) reportChanged(area);
}

void ravixCloneInstallColormap(ColormapPtr pColormap) {
    ScreenPtr screen = pColormap->pScreen;
    Unwrapped restore(screen->InstallColormap, ravixCloneScreenRecOf(screen)->InstallColormap);
    (*screen->InstallColormap)(pColormap);
}

void ravixCloneStoreColors(ColormapPtr pColormap, int ndef, xColorItem* pdef) {
    ScreenPtr screen = pColormap->pScreen;
    Unwrapped restore(screen->StoreColors, ravixCloneScreenRecOf(screen)->StoreColors);
    (*screen->StoreColors)(pColormap, ndef, pdef);
}

// Every cursor shown is handed to the desktop, a null one (the cursor
// hidden) too: the desktop then stops drawing one.
RVX_DISPLAY_CURSOR_PROTO(ravixCloneDisplayCursor) {
    RavixCloneScreenRec* rec = ravixCloneScreenRecOf(pScreen);
    Unwrapped restore(pScreen->DisplayCursor, rec->DisplayCursor);
    const Bool shown = (*pScreen->DisplayCursor)(RVX_DISPLAY_CURSOR_ARGS);
    ravix::reportCursor(rec->desktop, pCursor);
    return shown;
}

// Drawing done inside the screen's own block handler is not reported.
RVX_SCREEN_BLOCK_HANDLER_PROTO(ravixCloneBlockHandler) {
    ScreenPtr screen = RVX_SCREEN_BLOCK_HANDLER_SCREEN;
    RavixCloneScreenRec* rec = ravixCloneScreenRecOf(screen);
    Unwrapped restore(screen->BlockHandler, rec->BlockHandler);
    ravix::muteReports(rec->desktop, true);
    (*screen->BlockHandler)(RVX_SCREEN_BLOCK_HANDLER_ARGS);
    ravix::muteReports(rec->desktop, false);
}

}  // extern "C"
