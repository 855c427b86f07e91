// SPDX-License-Identifier: MIT
// The start-up sequence of the mirror, run by the extension's initialisation
// once the extension is registered and the server runs a single screen, and
// the server-wide block and wakeup handlers it registers.
#pragma once
#include "xsrv.h"

extern "C" {
// Builds the desktop, opens the dongle, installs the hooks and handlers and
// hands Xv video over, for the first screen, in that order. Stops after the
// desktop when the desktop cannot be built, and after the dongle when its
// driver records cannot be made (nothing is hooked then); a missing dongle
// is looked for again on every update.
void ravixCloneStartMirror(ScreenPtr screen);

// Reports sprite moves on every pass of the server's main loop.
RVX_BLOCK_NOTIFY_PROTO(ravixCloneBlockNotify);
RVX_WAKEUP_NOTIFY_PROTO(ravixCloneWakeupNotify);
}
