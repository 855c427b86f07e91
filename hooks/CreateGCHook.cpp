// SPDX-License-Identifier: MIT
// The CreateGC wrapper: every new GC gets the hooks' GC functions, and the
// desktop hears of it, so that the first GC created after a mode switch
// moves the dongle to the new resolution.
#include "desktop/HookReports.h"
#include "hooks/GCHooks.h"
#include "hooks/ScreenHooks.h"
#include "hooks/Unwrapped.h"
#include "log/RepeatingLine.h"

namespace {

void hookGC(GCPtr gc) {
    RavixCloneGCRec* rec = ravixCloneGCRecOf(gc);
    rec->savedFuncs = gc->funcs;
    rec->savedOps = nullptr;
    gc->funcs = &ravixCloneGCFuncs;
}

}  // namespace

extern "C" Bool ravixCloneCreateGC(GCPtr pGC) {
    ScreenPtr screen = pGC->pScreen;
    RavixCloneScreenRec* rec = ravixCloneScreenRecOf(screen);
    Unwrapped restore(screen->CreateGC, rec->CreateGC);
    if (!(*screen->CreateGC)(pGC)) {
        RAVIX_LOG_REPEATING("%s: create GC failed\n", "ravixCloneCreateGC");
        return FALSE;
    }
    hookGC(pGC);
    ravix::reportGCCreated(rec->desktop, screen);
    return TRUE;
}
