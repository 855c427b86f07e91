// The desktop: the module's model of the mirrored X screen, with its frame
// copy, pixel format, the embedded update server and the dongle it feeds.
// There is one, in static storage, zero at load, built by
// XserverDesktopInit; its dongle pointer is set before that.
#pragma once
#include <stdint.h>

#include "dongle/RavixDongle.h"
#include "pixel/PixelBuffer.h"
#include "region/Region.h"
#include "server/VNCServerST.h"
#include "xsrv.h"

struct XserverDesktop {
    ScreenPtr screen;
    bool timerPending;  // a deferred update is pending
    bool grabActive;    // screen pixels are being read into the frame copy: reports are ignored
    bool hooksMuted;    // the wrapped block handler runs: reports are ignored
    VNCServerST server;
    FullFramePixelBuffer frame;  // embeddedFormat is the desktop's format; width x height; data is the frame copy
    ColormapPtr colormap;        // the screen's first installed colormap, not owned
    int32_t cursorX, cursorY;    // sprite position last reported to the server
    RavixDongle* dongle;
    void (*markChanged)(XserverDesktop* self, RegionPtr region);
    // region is the copy's destination; its source is region moved by (-dx, -dy).
    void (*markCopied)(XserverDesktop* self, RegionPtr region, int dx, int dy);
    void (*scheduleUpdate)(XserverDesktop* self);
    // Copies the region's screen pixels into the frame copy and passes its
    // bounding box to the dongle. The region is not changed.
    void (*grabRegion)(XserverDesktop* self, const Region* region);
    void (*setCursorImage)(XserverDesktop* self, CursorPtr cursor);
    void (*loadColormap)(XserverDesktop* self, ScreenPtr screen);
    void (*trackCursor)(XserverDesktop* self);
    void (*wakeup)(XserverDesktop* self);
    void (*grabScreen)(XserverDesktop* self);
};

extern "C" {
void XserverDesktopInit(XserverDesktop* desktop, ScreenPtr screen);
void XserverDesktopFree(XserverDesktop* desktop);
}
