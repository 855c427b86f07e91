// SPDX-License-Identifier: MIT
// The X extension "RAVIXCLONE-EXTENSION": registered during extension
// initialisation, it has no protocol of its own; every request is logged and
// ignored. Its initialisation hands over to the start-up sequence.
#include "module/RavixCloneModule.h"
#include "module/Startup.h"

extern "C" {

int ProcRavixCloneExtDispatch(ClientPtr client) {
    xf86Msg(X_ERROR, "%s\n", "ProcRavixCloneExtDispatch");
    return client->noClientException;
}

int SProcRavixCloneExtDispatch(ClientPtr client) {
    xf86Msg(X_ERROR, "%s\n", "SProcRavixCloneExtDispatch");
    return client->noClientException;
}

void RavixCloneExtCloseDown(ExtensionEntry*) {}

// Registers the extension, then starts the mirror when the server runs
// exactly one screen. With more screens the extension stays registered and
// nothing else is set up.
void xf86RavixCloneExtensionInit(void) {
    static const char* const fn = "xf86RavixCloneExtensionInit";
    ScreenPtr screen = screenInfo.screens[0];
    if (!AddExtension("RAVIXCLONE-EXTENSION", 3, 0, ProcRavixCloneExtDispatch, SProcRavixCloneExtDispatch,
                      RavixCloneExtCloseDown, StandardMinorOpcode)) {
        xf86Msg(X_ERROR, "%s: AddExtension failed\n", fn);
        return;
    }
    if (screenInfo.numScreens > 1) {
        xf86Msg(X_ERROR, "%s: too many screens\n", fn);
        return;
    }
    ravixCloneStartMirror(screen);
}

}  // extern "C"
