// The area of a drawing request made of items (rectangles, segments, arcs,
// spans): five items or fewer give their rectangles one by one, six or more
// one bounding box, so long lists keep the reported region small.
#pragma once
#include <algorithm>
#include <array>
#include <climits>

#include "hooks/HookRegion.h"

constexpr int kItemLimit = 5;

// The smallest box holding every rectangle added, in 16-bit arithmetic.
class BoundingBox {
public:
    void add(const xRectangle& r) {
        const short x2 = static_cast<short>(r.x + r.width);
        const short y2 = static_cast<short>(r.y + r.height);
        if (!any_) {
            box_ = BoxRec{r.x, r.y, x2, y2};
            any_ = true;
            return;
        }
        box_.x1 = std::min<short>(box_.x1, r.x);
        box_.y1 = std::min<short>(box_.y1, r.y);
        box_.x2 = std::max(box_.x2, x2);
        box_.y2 = std::max(box_.y2, y2);
    }
    // Null while nothing was added: an empty area.
    BoxPtr box() { return any_ ? &box_ : nullptr; }

private:
    BoxRec box_{};
    bool any_ = false;
};

// Builds in `area` the region of `count` items; parts(i, add) hands the
// rectangles of item i to add, at most PartsPerItem of them.
template <int PartsPerItem, typename Parts>
void buildItemArea(HookRegion& area, ScreenPtr screen, int count, Parts parts) {
    if (count <= kItemLimit) {
        std::array<xRectangle, kItemLimit * PartsPerItem> rects{};
        size_t n = 0;
        for (int i = 0; i < count; ++i)
            parts(i, [&](const xRectangle& r) {
                if (n < rects.size()) rects[n++] = r;
            });
        area.initRects(screen, static_cast<int>(n), rects.data());
        return;
    }
    BoundingBox bounds;
    for (int i = 0; i < count; ++i) parts(i, [&](const xRectangle& r) { bounds.add(r); });
    area.initBox(screen, bounds.box());
}

// The rectangle between two edges computed in full precision, held to the
// server's 16-bit coordinate range rather than wrapped.
inline xRectangle rectBetween(long x1, long y1, long x2, long y2) {
    auto clamp = [](long v) { return static_cast<short>(std::clamp<long>(v, SHRT_MIN, SHRT_MAX)); };
    const short left = clamp(x1), top = clamp(y1), right = clamp(x2), bottom = clamp(y2);
    return xRectangle{left, top, static_cast<CARD16>(std::max(0, right - left)),
                      static_cast<CARD16>(std::max(0, bottom - top))};
}
