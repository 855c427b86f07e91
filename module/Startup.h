// The start-up sequence of the mirror, run by the extension's initialisation
// once the extension is registered and the server runs a single screen.
#pragma once
#include "xsrv.h"

extern "C" {
// Builds the desktop, opens the dongle, installs the hooks and handlers and
// hands Xv video over, for the first screen. Declared weak until the
// start-up sequence is linked into the module: the extension's
// initialisation calls it only when it is there.
__attribute__((weak)) void ravixCloneStartMirror(ScreenPtr screen);
}
