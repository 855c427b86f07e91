// SPDX-License-Identifier: MIT
// The hooks' reports, handed to the desktop's operations.
#include "desktop/HookReports.h"

#include "desktop/XserverDesktop.h"
#include "dongle/RavixDongle.h"
#include "dongle/ravix_sender.h"

namespace ravix {

XserverDesktop* moduleDesktop() { return &ravixCloneDesktop; }

void reportChanged(XserverDesktop* desktop, RegionPtr region) { desktop->markChanged(desktop, region); }

void reportCopied(XserverDesktop* desktop, RegionPtr region, int dx, int dy) {
    desktop->markCopied(desktop, region, dx, dy);
}

bool reportsAsBoxes(const XserverDesktop*) { return defersUpdates(); }

void reportChangedBox(XserverDesktop* desktop, const BoxRec& box) { markChangedBox(desktop, box); }

void reportCursor(XserverDesktop* desktop, CursorPtr cursor) { desktop->setCursorImage(desktop, cursor); }

void muteReports(XserverDesktop* desktop, bool muted) { desktop->hooksMuted = muted; }

void reportScreenClosing(XserverDesktop* desktop) {
    // The sender thread ends first: nothing is on the wire after this.
    stopSender(desktop->dongle);
    XserverDesktopFree(desktop);
    closeDongle(desktop->dongle);
}

}  // namespace ravix
