// SPDX-License-Identifier: MIT
// From a reported change to an update: the drawing hooks' reports go to the
// update server, which is asked to send at once or after the deferral.
#include "desktop/PendingArea.h"
#include "desktop/XserverDesktop.h"
#include "dongle/ravix_sender.h"
#include "log/RepeatingLine.h"
#include "region/RegionHelper.h"
#include "xsrv.h"

namespace {

// One timer serves every deferral: a burst of changes arms it once.
OsTimerPtr deferTimer;

bool reportsMuted(const XserverDesktop* desktop) { return desktop->hooksMuted || desktop->grabActive; }

// While changes wait for a deferred update, each report is merged into the
// pending area by its bounding box: no region is built per report
// (desktop/PendingArea.h). The update moves it into the tracker.
ravix::PendingArea pending;

void mergeDeferred(const BoxRec& box) { pending.add(Rect{box.x1, box.y1, box.x2, box.y2}); }

}  // namespace

extern "C" {

int32_t deferUpdateTime = 0;
int32_t gFirst = 1;

void markChanged(XserverDesktop* desktop, RegionPtr region) {
    if (reportsMuted(desktop)) return;
    if (ravix::defersUpdates()) {
        mergeDeferred(region->extents);
    } else {
        ScopedRegion changed;
        RegionSetFromServer(changed.get(), region);
        desktop->server.addChanged(&desktop->server, changed.get());
    }
    desktop->scheduleUpdate(desktop);
}

// The tracker records a copy as a change of its destination, so a deferred
// copy is merged as a change.
void markCopied(XserverDesktop* desktop, RegionPtr region, int dx, int dy) {
    if (reportsMuted(desktop)) return;
    if (ravix::defersUpdates()) {
        mergeDeferred(region->extents);
    } else {
        ScopedRegion copied;
        RegionSetFromServer(copied.get(), region);
        const Point delta{dx, dy};
        desktop->server.addCopied(&desktop->server, copied.get(), &delta);
    }
    desktop->scheduleUpdate(desktop);
}

// With a deferral, the first change of a burst arms the timer and the later
// ones join the update it sends, so no change waits longer than the
// deferral for something else to start an update.
void scheduleUpdate(XserverDesktop* desktop) {
    if (!ravix::defersUpdates()) {
        ravix::sendPendingUpdates(desktop);
        return;
    }
    if (desktop->timerPending) return;
    desktop->timerPending = true;
    deferTimer = TimerSet(deferTimer, 0, CARD32(deferUpdateTime), deferredUpdateTimerCallback, desktop);
}

CARD32 deferredUpdateTimerCallback(OsTimerPtr, CARD32, pointer arg) {
    XserverDesktop* desktop = static_cast<XserverDesktop*>(arg);
    RAVIX_LOG_REPEATING("%s\n", "deferredUpdateTimerCallback");
    desktop->timerPending = false;
    return ravix::sendPendingUpdates(desktop);
}

}  // extern "C"

namespace ravix {

void markChangedBox(XserverDesktop* desktop, const BoxRec& box) {
    if (reportsMuted(desktop) || box.x1 >= box.x2 || box.y1 >= box.y2) return;
    mergeDeferred(box);
    // The timer armed by an earlier report sends this one too.
    if (!desktop->timerPending) desktop->scheduleUpdate(desktop);
}

// With a sender thread the update is staged whole and handed to it; while
// both staging buffers are out the changes stay tracked for the next one.
// What the sender's jobs did is taken in first: a dongle attached again
// gets the whole desktop, read anew, with the cursor over it.
uint32_t sendPendingUpdates(XserverDesktop* desktop) {
    VNCServerST& server = desktop->server;
    RavixDongle* dongle = desktop->dongle;
    if (!pending.empty()) {
        ScopedRegion merged;
        pending.moveInto(merged.get());
        server.addChanged(&server, merged.get());
    }
    if (!sendsFromThread(dongle)) return server.sendUpdates(&server);
    takeSenderNews(dongle);
    if (takeWholePictureDue(dongle)) {
        Region whole;
        RegionInitA(&whole, 0, 0, desktop->frame.width, desktop->frame.height);
        const ScopedRegion owned(whole);
        server.addChanged(&server, owned.get());
    }
    const StagedUpdate update(dongle);
    return update.open() ? server.sendUpdates(&server) : 0;
}

void cancelDeferredUpdate(XserverDesktop* desktop) {
    if (deferTimer) TimerFree(deferTimer);
    deferTimer = nullptr;
    desktop->timerPending = false;
    pending.clear();
}

}  // namespace ravix
