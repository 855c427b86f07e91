// The region one hook builds for its drawing request, and the reports that
// hand it to the desktop of the request's screen.
#pragma once
#include <type_traits>

#include "region/RegionHelper.h"
#include "xsrv.h"

// A RegionHelper for the length of one hook call.
class HookRegion {
public:
    HookRegion() : helper_{} { RegionHelperInit(&helper_); }
    ~HookRegion() { RegionHelperFree(&helper_); }
    HookRegion(const HookRegion&) = delete;
    HookRegion& operator=(const HookRegion&) = delete;

    void initBox(ScreenPtr screen, BoxPtr box) { helper_.initBox(&helper_, screen, box, 0); }
    void initCopy(ScreenPtr screen, RegionPtr region) { helper_.initCopy(&helper_, screen, region); }
    void initRects(ScreenPtr screen, int n, xRectangle* rects) { helper_.initRects(&helper_, screen, n, rects); }
    void initScreen(ScreenPtr screen) { helper_.initScreen(&helper_, screen); }
    void setBox(BoxPtr box) { helper_.setBox(&helper_, box); }

    // The region held; null after initScreen alone.
    RegionPtr reg() const { return helper_.reg; }
    bool empty() const { return !helper_.reg || !REGION_NOTEMPTY(helper_.reg); }
    // Keeps only what drawing through gc can reach.
    void clipTo(GCPtr gc) {
        if (helper_.reg && gc->pCompositeClip) miIntersect(helper_.reg, helper_.reg, gc->pCompositeClip);
    }
    void clipTo(RegionPtr clip) {
        if (helper_.reg) miIntersect(helper_.reg, helper_.reg, clip);
    }

private:
    RegionHelper helper_;
};

// Reports the area as changed, or as copied from the same area moved by
// (-dx, -dy), to the desktop of the screen's hook record. An empty area has
// nothing to report.
void reportChanged(ScreenPtr screen, const HookRegion& area);
void reportCopied(ScreenPtr screen, const HookRegion& area, int dx, int dy);

// Runs draw() and then reports the area as changed; returns what draw()
// returned.
template <typename Draw>
auto drawThenReport(ScreenPtr screen, const HookRegion& area, Draw draw) {
    if constexpr (std::is_void_v<decltype(draw())>) {
        draw();
        reportChanged(screen, area);
    } else {
        auto result = draw();
        reportChanged(screen, area);
        return result;
    }
}

// A box in the server's 16-bit coordinates: each edge wraps as a 16-bit
// value does.
inline BoxRec box16(int x1, int y1, int x2, int y2) {
    return BoxRec{static_cast<short>(x1), static_cast<short>(y1), static_cast<short>(x2), static_cast<short>(y2)};
}
