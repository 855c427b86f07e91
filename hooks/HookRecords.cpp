// SPDX-License-Identifier: MIT
// The private keys of the hooks' screen and GC records.
#include "hooks/HookRecords.h"

namespace {

RVX_PRIVATE_KEY(ravixCloneScreenKey, SCREEN);
RVX_PRIVATE_KEY(ravixCloneGCKey, GC);

}  // namespace

// The record's own size: two pointers, 8 bytes on the 32-bit server.
Bool ravixCloneRequestGCRec() { return dixRequestPrivate(ravixCloneGCKey, sizeof(RavixCloneGCRec)); }

Bool ravixCloneSetScreenRec(ScreenPtr screen, RavixCloneScreenRec* rec) {
    return dixSetPrivate(&screen->devPrivates, ravixCloneScreenKey, rec);
}

RavixCloneScreenRec* ravixCloneScreenRecOf(ScreenPtr screen) {
    return static_cast<RavixCloneScreenRec*>(dixLookupPrivate(&screen->devPrivates, ravixCloneScreenKey));
}

RavixCloneGCRec* ravixCloneGCRecOf(GCPtr gc) {
    return static_cast<RavixCloneGCRec*>(dixLookupPrivate(&gc->devPrivates, ravixCloneGCKey));
}
