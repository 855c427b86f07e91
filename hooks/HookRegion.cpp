// SPDX-License-Identifier: MIT
// Reports of the hooks to the desktop of their screen.
#include "hooks/HookRegion.h"

#include "desktop/XserverDesktop.h"
#include "hooks/HookRecords.h"

void reportChanged(ScreenPtr screen, const HookRegion& area) {
    if (area.empty()) return;
    XserverDesktop* desktop = ravixCloneScreenRecOf(screen)->desktop;
    desktop->markChanged(desktop, area.reg());
}

void reportCopied(ScreenPtr screen, const HookRegion& area, int dx, int dy) {
    if (area.empty()) return;
    XserverDesktop* desktop = ravixCloneScreenRecOf(screen)->desktop;
    desktop->markCopied(desktop, area.reg(), dx, dy);
}
