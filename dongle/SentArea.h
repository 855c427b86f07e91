// SPDX-License-Identifier: MIT
// Where the dongle's region update puts what it is sent: it widens the
// rectangles it sends and moves them back inside the picture. The update
// server asks this when it decides whether an update covers the cursor.
#pragma once

#include "region/Region.h"

struct RavixDongle;

namespace ravix {

// The width of a run of width columns as a region update sends it: at least
// the narrowest run the dongle is sent, and even.
int sentWidth(int width);

// The area of the source picture that Zorvek_Update_Region (not exact) sends
// for the bounding box: widened and moved inside the dongle's source picture;
// empty when it sends nothing.
Rect sentArea(const RavixDongle& dongle, Rect box);

}  // namespace ravix
