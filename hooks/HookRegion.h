// SPDX-License-Identifier: MIT
// The region one hook builds for its drawing request, and the reports that
// hand it to the desktop of the request's screen.
#pragma once
#include <algorithm>
#include <climits>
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

// Edges are computed in full precision and held to the server's 16-bit
// coordinate range: drawing that reaches past the range reaches its end, as
// the server draws it, instead of wrapping round to the other side (where
// the area would be empty or elsewhere and the drawing never reported).
// Within the range this is the server's 16-bit arithmetic.
inline short edge16(long v) { return static_cast<short>(std::clamp<long>(v, SHRT_MIN, SHRT_MAX)); }

inline BoxRec boxBetween(long x1, long y1, long x2, long y2) {
    return BoxRec{edge16(x1), edge16(y1), edge16(x2), edge16(y2)};
}

// The X rectangle between two pairs of edges; none of it when they are
// inverted.
inline xRectangle rectBetween(long x1, long y1, long x2, long y2) {
    const short left = edge16(x1), top = edge16(y1), right = edge16(x2), bottom = edge16(y2);
    return xRectangle{left, top, static_cast<CARD16>(std::max(0, right - left)),
                      static_cast<CARD16>(std::max(0, bottom - top))};
}
