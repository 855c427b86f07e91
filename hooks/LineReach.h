// SPDX-License-Identifier: MIT
// How far beyond its path a line drawn with a GC can set pixels: lines,
// arcs and segments share it.
#pragma once
#include <algorithm>

#include "xsrv.h"

namespace ravix {

constexpr unsigned kJoinMiter = 0;  // the protocol's join style value

// A thin
// line stays on the pixels of its path. A wide one reaches half its width
// to the side; a projecting cap's corners reach that times the square root
// of two; a miter join's tip reaches up to about 5.2 line widths from the
// joint before the server bevels it instead. One pixel more covers
// rounding at pixel centres.
inline long lineReach(const GC* gc, bool joins) {
    const long width = gc->lineWidth;
    if (width == 0) return 0;
    long reach = (width + 1) / 2 + 1;
    if (gc->capStyle == CapProjecting) reach = reach * 3 / 2 + 1;
    if (joins && gc->joinStyle == kJoinMiter) reach = std::max(reach, width * 6);
    return reach;
}

}  // namespace ravix
