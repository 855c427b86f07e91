// SPDX-License-Identifier: MIT
// The XFree86 layer's screen records: the driver's view of each screen with
// its current mode and the configuration's Display subsection.
#include <string>

#include "state.h"

extern "C" {
// Publishes one ScrnInfoRec per screen in a global array with C linkage, indexed by the screen's
// myNum. Each record lives in its ScreenState and points at the mode, display and mode name stored
// beside it, so that state must stay in place while the array is in use.
static ScrnInfoPtr xf86ScreenStorage[MAXSCREENS];
ScrnInfoPtr* xf86Screens = xf86ScreenStorage;
int xf86NumScreens = 0;
}

namespace x15host {

void setupXf86Screen(ScreenState& s) {
    const Config& c = config();
    ScreenRec& r = s.screen;
    s.modeName = std::to_string(c.modeWidth) + "x" + std::to_string(c.modeHeight);
    DisplayModeRec& m = s.mode;
    // The single mode links to itself in both directions, so a walk over the mode list comes back
    // to its start instead of meeting null.
    m.prev = m.next = &m;
    // The name points into s.modeName, so that string must not change afterwards.
    m.name = &s.modeName[0];
    m.HDisplay = c.modeWidth;
    m.VDisplay = c.modeHeight;

    DispRec& d = s.display;
    d.virtualX = c.virtualX;
    d.virtualY = c.virtualY;
    d.depth = c.depth;
    d.fbbpp = s.bitsPerPixel;

    ScrnInfoRec& i = s.scrn;
    i.driverName = const_cast<char*>("x15host");
    i.pScreen = &r;
    i.scrnIndex = r.myNum;
    i.configured = TRUE;
    i.origIndex = r.myNum;
    i.imageByteOrder = screenInfo.imageByteOrder;
    i.bitmapScanlineUnit = screenInfo.bitmapScanlineUnit;
    i.bitmapScanlinePad = screenInfo.bitmapScanlinePad;
    i.bitmapBitOrder = screenInfo.bitmapBitOrder;
    i.numFormats = screenInfo.numPixmapFormats;
    i.depth = c.depth;
    i.bitsPerPixel = s.bitsPerPixel;
    i.virtualX = r.width;
    i.virtualY = r.height;
    i.displayWidth = r.width;
    i.modes = &m;
    i.currentMode = &m;
    i.display = &d;
    xf86Screens[r.myNum] = &i;
    // Screens are expected in ascending order, since the count follows the last one set up.
    xf86NumScreens = r.myNum + 1;
}

}  // namespace x15host
