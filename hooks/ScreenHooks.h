// SPDX-License-Identifier: MIT
// The screen and Render picture wrappers: each calls the function it
// replaced and reports to the desktop what the call drew, as changed or as
// copied, in screen coordinates. The CreateGC wrapper also hooks every new
// GC and follows resolution changes; the CloseScreen wrapper tears the
// mirror down.
#pragma once
#include "hooks/HookRecords.h"
#include "xsrv.h"

extern "C" {
// Installs the wrappers on the screen, reporting to the module's desktop.
// False, with a log line, when the GC record, the screen record or its
// private cannot be had; nothing is hooked then.
Bool ravixCloneHooksInit(ScreenPtr screen);

RVX_CLOSE_SCREEN_PROTO(ravixCloneCloseScreen);
Bool ravixCloneCreateGC(GCPtr pGC);
void ravixClonePaintWindowBackground(WindowPtr pWin, RegionPtr pRegion, int what);
#if RVX_SCREEN_HAS_PAINT_WINDOW_BORDER
void ravixClonePaintWindowBorder(WindowPtr pWin, RegionPtr pRegion, int what);
#endif
void ravixCloneCopyWindow(WindowPtr pWin, DDXPointRec ptOldOrg, RegionPtr prgnSrc);
void ravixCloneClearToBackground(WindowPtr pWin, int x, int y, int w, int h, Bool generateExposures);
#if RVX_SCREEN_HAS_RESTORE_AREAS
RegionPtr ravixCloneRestoreAreas(WindowPtr pWin, RegionPtr prgnExposed);
#endif
void ravixCloneInstallColormap(ColormapPtr pColormap);
void ravixCloneStoreColors(ColormapPtr pColormap, int ndef, xColorItem* pdef);
RVX_DISPLAY_CURSOR_PROTO(ravixCloneDisplayCursor);
RVX_SCREEN_BLOCK_HANDLER_PROTO(ravixCloneBlockHandler);

void ravixCloneComposite(CARD8 op, PicturePtr pSrc, PicturePtr pMask, PicturePtr pDst, INT16 xSrc, INT16 ySrc,
                         INT16 xMask, INT16 yMask, INT16 xDst, INT16 yDst, CARD16 width, CARD16 height);
void ravixCloneGlyphs(CARD8 op, PicturePtr pSrc, PicturePtr pDst, PictFormatPtr maskFormat, INT16 xSrc, INT16 ySrc,
                      int nlist, GlyphListPtr lists, GlyphPtr* glyphs);
#if RVX_PICTURE_HAS_TRAPEZOIDS
void ravixCloneTrapezoids(CARD8 op, PicturePtr pSrc, PicturePtr pDst, PictFormatPtr maskFormat, INT16 xSrc, INT16 ySrc,
                          int ntrap, xTrapezoid* traps);
void ravixCloneTriangles(CARD8 op, PicturePtr pSrc, PicturePtr pDst, PictFormatPtr maskFormat, INT16 xSrc, INT16 ySrc,
                         int ntri, xTriangle* tris);
void ravixCloneAddTraps(PicturePtr pPicture, INT16 xOff, INT16 yOff, int ntrap, xTrap* traps);
void ravixCloneAddTriangles(PicturePtr pPicture, INT16 xOff, INT16 yOff, int ntri, xTriangle* tris);
#endif
}
