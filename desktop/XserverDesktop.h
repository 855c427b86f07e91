// SPDX-License-Identifier: MIT
// The desktop: the module's model of the mirrored X screen, with its frame
// copy, pixel format, the embedded update server and the dongle it feeds.
// There is one, in static storage, zero at load, built by
// XserverDesktopInit; its dongle pointer is set before that. The layers
// below read it through dongle/DesktopAccess.h, the hooks report to it
// through desktop/HookReports.h.
#pragma once
#include <stdint.h>

#include "pixel/PixelBuffer.h"
#include "server/VNCServerST.h"
#include "xsrv.h"

struct RavixDongle;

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
// Builds the desktop in place. A root visual without a visual record leaves
// the pixel format undefined: the desktop is then not built, and
// XserverDesktopReady tells the start-up sequence to stop.
void XserverDesktopInit(XserverDesktop* desktop, ScreenPtr screen);
void XserverDesktopFree(XserverDesktop* desktop);
// True from a XserverDesktopInit that built the desktop and filled its
// operations until XserverDesktopFree.
Bool XserverDesktopReady(const XserverDesktop* desktop);

// The desktop's operations, as its table holds them.
void markChanged(XserverDesktop* desktop, RegionPtr region);
void markCopied(XserverDesktop* desktop, RegionPtr region, int dx, int dy);
void scheduleUpdate(XserverDesktop* desktop);
void grabRegion(XserverDesktop* desktop, const Region* region);
void setCursorImage(XserverDesktop* desktop, CursorPtr cursor);
void loadColormap(XserverDesktop* desktop, ScreenPtr screen);
void trackCursor(XserverDesktop* desktop);
void grabScreen(XserverDesktop* desktop);

// X server timer callback of a deferred update; arg is the desktop. Sends
// what is pending and returns 0, so the timer is not re-armed.
CARD32 deferredUpdateTimerCallback(OsTimerPtr timer, CARD32 time, pointer arg);

// Deferral of updates in milliseconds; 0 sends every change at once.
extern int32_t deferUpdateTime;
// 1 until a grab sees the desktop extend beyond the screen's mode.
extern int32_t gFirst;

// The module's desktop object.
extern XserverDesktop ravixCloneDesktop;
}

namespace ravix {
// True in the deferred mode: changes are merged and sent by the timer.
inline bool defersUpdates() { return deferUpdateTime != 0; }
// In the deferred mode, a box of the screen drawn (or the destination of a
// copy) is merged into the area of the next update as it is, with no
// region built; reports are dropped as markChanged drops them, and an
// empty box reports nothing.
void markChangedBox(XserverDesktop* desktop, const BoxRec& box);
// The server's sendUpdates, through the sender thread when one runs
// (dongle/ravix_sender.h); what sendUpdates returns.
uint32_t sendPendingUpdates(XserverDesktop* desktop);
// Disarms a deferred update that has not fired yet.
void cancelDeferredUpdate(XserverDesktop* desktop);
}  // namespace ravix
