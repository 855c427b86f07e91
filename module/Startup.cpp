// SPDX-License-Identifier: MIT
// The start-up sequence: desktop, dongle, hooks, handlers, Xv hand-off. The
// order is fixed: the dongle reads the desktop's size, format and frame
// copy, and the hooks feed a desktop and a dongle that both exist.
#include "module/Startup.h"

#include "desktop/XserverDesktop.h"
#include "dongle/RavixDongle.h"
#include "dongle/ravix_sender.h"
#include "hooks/ScreenHooks.h"
#include "hooks/XvHandOff.h"
#include "log/LineHandOff.h"
#include "log/RepeatingLine.h"

namespace {

// Changes that no drawing reported are waiting for an update (the whole
// picture after a re-attach, say): the deferral timer sends them.
void scheduleDesktopUpdate(void* arg) {
    XserverDesktop* desktop = static_cast<XserverDesktop*>(arg);
    desktop->scheduleUpdate(desktop);
}

}  // namespace

extern "C" {

void ravixCloneStartMirror(ScreenPtr screen) {
    XserverDesktop* desktop = &ravixCloneDesktop;
    RavixDongle* dongle = &ravixCloneDongle;
    desktop->dongle = dongle;
    XserverDesktopInit(desktop, screen);
    // Without the root visual's pixel layout nothing the mirror would show
    // could be trusted; the server runs on without it.
    if (!XserverDesktopReady(desktop)) {
        xf86Msg(X_ERROR, "%s: the desktop could not be built, the mirror is not started\n", "ravixCloneStartMirror");
        return;
    }
    if (!(RavixDongleInit(dongle, desktop) & 0xFF)) return;
    // The deferred mode: the dongle's transfers go through a thread of
    // their own from now on.
    if (deferUpdateTime > 0) ravix::startSender(dongle, scheduleDesktopUpdate, desktop);
    ravixCloneHooksInit(screen);
    RegisterBlockAndWakeupHandlers(ravixCloneBlockNotify, ravixCloneWakeupNotify, nullptr);
    InitXV(dongle, screen);
}

RVX_BLOCK_NOTIFY_PROTO(ravixCloneBlockNotify) {
    ravixCloneDesktop.trackCursor(&ravixCloneDesktop);
    ravix::writeKeptLines();
    ravix::writeLeftOutCounts();
}

RVX_WAKEUP_NOTIFY_PROTO(ravixCloneWakeupNotify) { ravixCloneDesktop.wakeup(&ravixCloneDesktop); }

}  // extern "C"
