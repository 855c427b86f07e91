// SPDX-License-Identifier: MIT
// The area reported while an update is deferred, kept as a few boxes: each
// report's bounding box joins a box it meets, or becomes a box of its own
// while there is room, or else widens the box it grows least. Merging is
// arithmetic only, so a report costs the same however many were made since
// the last update (a line of glyphs reports each glyph); the update hands
// the boxes to the tracker as one region. The dongle is sent the bounding
// box of the merged area, which the boxes keep exactly; they cover more of
// the screen than the reports did only where reports far apart filled the
// room.
#pragma once
#include "region/Region.h"

namespace ravix {

class PendingArea {
public:
    static constexpr int kBoxes = 8;

    void add(const Rect& r);
    bool empty() const { return count_ == 0; }
    // Adds the boxes to region and forgets them.
    void moveInto(Region* region);
    void clear() { count_ = 0; }

private:
    Rect boxes_[kBoxes] = {};
    int count_ = 0;
};

}  // namespace ravix
