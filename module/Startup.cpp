// SPDX-License-Identifier: MIT
// The start-up sequence: desktop, dongle, hooks, handlers, Xv hand-off. The
// order is fixed: the dongle reads the desktop's size, format and frame
// copy, and the hooks feed a desktop and a dongle that both exist.
#include "module/Startup.h"

#include "desktop/XserverDesktop.h"
#include "dongle/RavixDongle.h"
#include "hooks/ScreenHooks.h"
#include "hooks/XvHandOff.h"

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
    ravixCloneHooksInit(screen);
    RegisterBlockAndWakeupHandlers(ravixCloneBlockNotify, ravixCloneWakeupNotify, nullptr);
    InitXV(dongle, screen);
}

RVX_BLOCK_NOTIFY_PROTO(ravixCloneBlockNotify) { ravixCloneDesktop.trackCursor(&ravixCloneDesktop); }

RVX_WAKEUP_NOTIFY_PROTO(ravixCloneWakeupNotify) { ravixCloneDesktop.wakeup(&ravixCloneDesktop); }

}  // extern "C"
