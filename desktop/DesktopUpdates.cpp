// SPDX-License-Identifier: MIT
// From a reported change to an update: the drawing hooks' reports go to the
// update server, which is asked to send at once or after the deferral.
#include "desktop/XserverDesktop.h"
#include "region/RegionHelper.h"
#include "xsrv.h"

namespace {

// One timer serves every deferral: a burst of changes arms it once.
OsTimerPtr deferTimer;

bool reportsMuted(const XserverDesktop* desktop) { return desktop->hooksMuted || desktop->grabActive; }

}  // namespace

extern "C" {

int32_t deferUpdateTime = 0;
int32_t gFirst = 1;

void markChanged(XserverDesktop* desktop, RegionPtr region) {
    if (reportsMuted(desktop)) return;
    ScopedRegion changed;
    RegionSetFromServer(changed.get(), region);
    desktop->server.addChanged(&desktop->server, changed.get());
    desktop->scheduleUpdate(desktop);
}

void markCopied(XserverDesktop* desktop, RegionPtr region, int dx, int dy) {
    if (reportsMuted(desktop)) return;
    ScopedRegion copied;
    RegionSetFromServer(copied.get(), region);
    const Point delta{dx, dy};
    desktop->server.addCopied(&desktop->server, copied.get(), &delta);
    desktop->scheduleUpdate(desktop);
}

// With a deferral, the first change of a burst arms the timer and the later
// ones join the update it sends, so no change waits longer than the
// deferral for something else to start an update.
void scheduleUpdate(XserverDesktop* desktop) {
    if (deferUpdateTime == 0) {
        desktop->server.sendUpdates(&desktop->server);
        return;
    }
    if (desktop->timerPending) return;
    desktop->timerPending = true;
    deferTimer = TimerSet(deferTimer, 0, CARD32(deferUpdateTime), deferredUpdateTimerCallback, desktop);
}

CARD32 deferredUpdateTimerCallback(OsTimerPtr, CARD32, pointer arg) {
    XserverDesktop* desktop = static_cast<XserverDesktop*>(arg);
    xf86Msg(X_ERROR, "%s\n", "deferredUpdateTimerCallback");
    desktop->timerPending = false;
    return desktop->server.sendUpdates(&desktop->server);
}

}  // extern "C"

namespace ravix {

void cancelDeferredUpdate(XserverDesktop* desktop) {
    if (deferTimer) TimerFree(deferTimer);
    deferTimer = nullptr;
    desktop->timerPending = false;
}

}  // namespace ravix
