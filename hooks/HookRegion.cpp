// SPDX-License-Identifier: MIT
// The hooks' areas, and their reports to the desktop of their screen.
#include "hooks/HookRegion.h"

#include "desktop/HookReports.h"
#include "hooks/HookRecords.h"

HookRegion::HookRegion(ScreenPtr screen)
    : helper_{}, box_{}, desktop_(ravixCloneScreenRecOf(screen)->desktop), boxOnly_(ravix::reportsAsBoxes(desktop_)) {
    if (!boxOnly_) RegionHelperInit(&helper_);
}

// Rectangles without width or height hold no pixels, as in a region made
// of them.
void HookRegion::initRects(ScreenPtr screen, int n, xRectangle* rects) {
    if (!boxOnly_) {
        helper_.initRects(&helper_, screen, n, rects);
        return;
    }
    long x1 = LONG_MAX, y1 = LONG_MAX, x2 = LONG_MIN, y2 = LONG_MIN;
    for (int i = 0; i < n; ++i) {
        const xRectangle& r = rects[i];
        if (r.width == 0 || r.height == 0) continue;
        x1 = std::min<long>(x1, r.x);
        y1 = std::min<long>(y1, r.y);
        x2 = std::max(x2, long(r.x) + r.width);
        y2 = std::max(y2, long(r.y) + r.height);
    }
    box_ = x1 < x2 ? boxBetween(x1, y1, x2, y2) : BoxRec{};
}

void HookRegion::translate(int dx, int dy) {
    if (!boxOnly_) {
        if (helper_.reg) miTranslateRegion(helper_.reg, dx, dy);
        return;
    }
    if (empty()) return;
    box_ = boxBetween(long(box_.x1) + dx, long(box_.y1) + dy, long(box_.x2) + dx, long(box_.y2) + dy);
}

void reportChanged(const HookRegion& area) {
    if (area.empty()) return;
    if (area.boxOnly())
        ravix::reportChangedBox(area.desktop(), area.box());
    else
        ravix::reportChanged(area.desktop(), area.reg());
}

// In the box mode a copy is reported as its destination changed.
void reportCopied(const HookRegion& area, int dx, int dy) {
    if (area.empty()) return;
    if (area.boxOnly())
        ravix::reportChangedBox(area.desktop(), area.box());
    else
        ravix::reportCopied(area.desktop(), area.reg(), dx, dy);
}
