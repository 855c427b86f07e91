// SPDX-License-Identifier: MIT
// Windows: the root window of each screen in WindowTable, and the screen's
// window members: painting background and border, moving window contents
// (CopyWindow), clearing to the background, and restoring areas.
#include "window_tree.h"

namespace x15host {
namespace {

constexpr unsigned char kInputOutput = 1;

ScreenState& screenOf(WindowPtr w) { return screenState(w->drawable.pScreen); }

// Solid backgrounds and borders are painted; a parent-relative background
// is the nearest ancestor's. A window whose background is a tile or None
// keeps its pixels.
void hostPaintWindow(WindowPtr pWin, RegionPtr pRegion, int what) {
    ScreenState& s = screenOf(pWin);
    if (what == PW_BORDER) {
        if (pWin->borderIsPixel) fillRegion(screenTarget(s), pRegion, static_cast<uint32_t>(pWin->border.pixel));
        return;
    }
    WindowPtr w = pWin;
    while (w->backgroundState == kParentRelative && w->parent) w = w->parent;
    if (w->backgroundState == kBackgroundPixel)
        fillRegion(screenTarget(s), pRegion, static_cast<uint32_t>(w->background.pixel));
}

// The window has moved from ptOldOrg: what was visible of it there
// (prgnSrc, screen coordinates) moves along, clipped to where the window
// and its border are visible now.
void hostCopyWindow(WindowPtr pWin, DDXPointRec ptOldOrg, RegionPtr prgnSrc) {
    const int dx = ptOldOrg.x - pWin->drawable.x;
    const int dy = ptOldOrg.y - pWin->drawable.y;
    RegionRec dst;
    miRegionInit(&dst, nullptr, 1);
    miRegionCopy(&dst, prgnSrc);
    miTranslateRegion(&dst, -dx, -dy);
    miIntersect(&dst, &dst, &pWin->borderClip);
    const PixelTarget fb = screenTarget(screenOf(pWin));
    copyRegion(fb, fb, &dst, dx, dy);
    miRegionUninit(&dst);
}

// The area (x, y, w, h) of the window, a zero size reaching to the window's
// edge, clipped to what is visible of the window. The background is painted
// through the screen's PaintWindowBackground member in both cases: exposure
// events (not delivered by this host) go with painting the background too.
void hostClearToBackground(WindowPtr pWin, int x, int y, int w, int h, Bool) {
    const DrawableRec& d = pWin->drawable;
    BoxRec box;
    box.x1 = clamp16(long(d.x) + x);
    box.y1 = clamp16(long(d.y) + y);
    box.x2 = w ? clamp16(long(box.x1) + w) : clamp16(long(d.x) + d.width);
    box.y2 = h ? clamp16(long(box.y1) + h) : clamp16(long(d.y) + d.height);
    if (box.x1 >= box.x2 || box.y1 >= box.y2) return;
    RegionRec reg;
    miRegionInit(&reg, &box, 1);
    miIntersect(&reg, &reg, &pWin->clipList);
    if (REGION_NOTEMPTY(&reg) && pWin->backgroundState != kBackgroundNone)
        d.pScreen->PaintWindowBackground(pWin, &reg, PW_BACKGROUND);
    miRegionUninit(&reg);
}

// There is no backing store: nothing is restored and the whole exposed
// region still needs painting.
RegionPtr hostRestoreAreas(WindowPtr, RegionPtr prgnExposed) { return prgnExposed; }

}  // namespace

void setupWindows(ScreenState& s) {
    ScreenRec& r = s.screen;
    WindowRec& w = s.root;
    w.drawable.type = DRAWABLE_WINDOW;
    w.drawable.c_class = kInputOutput;
    w.drawable.depth = r.rootDepth;
    w.drawable.bitsPerPixel = static_cast<unsigned char>(s.bitsPerPixel);
    w.drawable.id = 0x100 + static_cast<XID>(r.myNum);
    w.drawable.x = 0;
    w.drawable.y = 0;
    w.drawable.pScreen = &r;
    w.backgroundState = kBackgroundPixel;
    w.background.pixel = r.blackPixel;
    w.borderIsPixel = 1;
    w.border.pixel = r.blackPixel;
    w.mapped = w.realized = w.viewable = 1;
    resizeRootWindow(s);
    WindowTable[r.myNum] = &w;

    r.PaintWindowBackground = hostPaintWindow;
    r.PaintWindowBorder = hostPaintWindow;
    r.CopyWindow = hostCopyWindow;
    r.ClearToBackground = hostClearToBackground;
    r.RestoreAreas = hostRestoreAreas;
}

// The root window covers the whole screen; a new serial number makes GCs
// validate again for its new clip. Its children keep their places and are
// clipped to the new size.
void resizeRootWindow(ScreenState& s) {
    const ScreenRec& r = s.screen;
    WindowRec& w = s.root;
    w.drawable.width = static_cast<unsigned short>(r.width);
    w.drawable.height = static_cast<unsigned short>(r.height);
    w.drawable.serialNumber = nextSerialNumber();
    BoxRec box = {0, 0, r.width, r.height};
    for (RegionRec* reg : {&w.clipList, &w.borderClip, &w.winSize, &w.borderSize}) {
        miRegionUninit(reg);
        miRegionInit(reg, &box, 1);
    }
    placeWindow(&w);
    computeClips(&w);
}

void releaseWindows(ScreenState& s) {
    while (s.root.firstChild) freeWindowTree(s.root.firstChild);
    miRegionUninit(&s.root.clipList);
    miRegionUninit(&s.root.borderClip);
    miRegionUninit(&s.root.winSize);
    miRegionUninit(&s.root.borderSize);
}

WindowPtr rootWindow(int index) { return &screenState(index).root; }

}  // namespace x15host
