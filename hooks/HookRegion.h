// SPDX-License-Identifier: MIT
// The region one hook builds for its drawing request, and the reports that
// hand it to the desktop of the request's screen.
#pragma once
#include <algorithm>
#include <climits>
#include <type_traits>

#include "region/RegionHelper.h"
#include "xsrv.h"

struct XserverDesktop;

// The area one hook call touches. Where the desktop of the screen reports
// boxes (desktop/HookReports.h) it is a box, the bounding box of what was
// given, and clipping takes the extents of the clip: box arithmetic only,
// so the area holds every pixel the region would and perhaps more.
// Otherwise it is a RegionHelper region, clipped region by region.
class HookRegion {
public:
    explicit HookRegion(ScreenPtr screen);
    ~HookRegion() {
        if (!boxOnly_) RegionHelperFree(&helper_);
    }
    HookRegion(const HookRegion&) = delete;
    HookRegion& operator=(const HookRegion&) = delete;

    bool boxOnly() const { return boxOnly_; }
    // The desktop of the screen, which the area is reported to.
    XserverDesktop* desktop() const { return desktop_; }

    // A null box is an empty area.
    void initBox(ScreenPtr screen, BoxPtr box) {
        if (boxOnly_)
            box_ = box ? *box : BoxRec{};
        else
            helper_.initBox(&helper_, screen, box, 0);
    }
    void initCopy(ScreenPtr screen, RegionPtr region) {
        if (boxOnly_)
            box_ = REGION_NOTEMPTY(region) ? region->extents : BoxRec{};
        else
            helper_.initCopy(&helper_, screen, region);
    }
    void initRects(ScreenPtr screen, int n, xRectangle* rects);
    void initScreen(ScreenPtr screen) {
        if (boxOnly_)
            box_ = BoxRec{};
        else
            helper_.initScreen(&helper_, screen);
    }
    void setBox(BoxPtr box) {
        if (boxOnly_)
            box_ = *box;
        else
            helper_.setBox(&helper_, box);
    }

    // The region held; null in the box mode, and after initScreen alone.
    RegionPtr reg() const { return boxOnly_ ? nullptr : helper_.reg; }
    // The box held, in the box mode.
    const BoxRec& box() const { return box_; }
    bool empty() const {
        if (boxOnly_) return box_.x1 >= box_.x2 || box_.y1 >= box_.y2;
        return !helper_.reg || !REGION_NOTEMPTY(helper_.reg);
    }
    // Keeps only what drawing through gc can reach.
    void clipTo(GCPtr gc) {
        if (gc->pCompositeClip) clipTo(gc->pCompositeClip);
    }
    void clipTo(RegionPtr clip) {
        if (boxOnly_)
            clipBox(REGION_NOTEMPTY(clip) ? clip->extents : BoxRec{});
        else if (helper_.reg)
            miIntersect(helper_.reg, helper_.reg, clip);
    }
    // Moves the area by (dx, dy).
    void translate(int dx, int dy);

private:
    void clipBox(const BoxRec& clip) {
        box_.x1 = std::max(box_.x1, clip.x1);
        box_.y1 = std::max(box_.y1, clip.y1);
        box_.x2 = std::min(box_.x2, clip.x2);
        box_.y2 = std::min(box_.y2, clip.y2);
    }

    RegionHelper helper_;
    BoxRec box_;
    XserverDesktop* desktop_;
    bool boxOnly_;
};

// Reports the area as changed, or as copied from the same area moved by
// (-dx, -dy), to the desktop of the screen it was made for. An empty area has
// nothing to report.
void reportChanged(const HookRegion& area);
void reportCopied(const HookRegion& area, int dx, int dy);

// Runs draw() and then reports the area as changed; returns what draw()
// returned.
template <typename Draw>
auto drawThenReport(const HookRegion& area, Draw draw) {
    if constexpr (std::is_void_v<decltype(draw())>) {
        draw();
        reportChanged(area);
    } else {
        auto result = draw();
        reportChanged(area);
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
