// SPDX-License-Identifier: MIT
// Reports of the hooks to the desktop of their screen.
#include "hooks/HookRegion.h"

#include "desktop/HookReports.h"
#include "hooks/HookRecords.h"

void reportChanged(ScreenPtr screen, const HookRegion& area) {
    if (area.empty()) return;
    ravix::reportChanged(ravixCloneScreenRecOf(screen)->desktop, area.reg());
}

void reportCopied(ScreenPtr screen, const HookRegion& area, int dx, int dy) {
    if (area.empty()) return;
    ravix::reportCopied(ravixCloneScreenRecOf(screen)->desktop, area.reg(), dx, dy);
}
