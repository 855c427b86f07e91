// SPDX-License-Identifier: MIT
// A server region owned by one scope of host code.
#pragma once
#include "xsrv.h"

namespace x15host {

class ScopedRegion {
public:
    ScopedRegion() { miRegionInit(&r_, nullptr, 1); }
    // A box with no area makes an empty region.
    explicit ScopedRegion(BoxRec box) {
        if (box.x1 < box.x2 && box.y1 < box.y2)
            miRegionInit(&r_, &box, 1);
        else
            miRegionInit(&r_, nullptr, 1);
    }
    explicit ScopedRegion(RegionPtr copyOf) : ScopedRegion() { miRegionCopy(&r_, copyOf); }
    ~ScopedRegion() { miRegionUninit(&r_); }
    ScopedRegion(const ScopedRegion&) = delete;
    ScopedRegion& operator=(const ScopedRegion&) = delete;

    RegionPtr get() { return &r_; }
    operator RegionPtr() { return &r_; }
    bool empty() const { return !REGION_NOTEMPTY(&r_); }

private:
    RegionRec r_;
};

}  // namespace x15host
