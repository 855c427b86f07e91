// SPDX-License-Identifier: MIT
// The rectangles the dongle's region and cursor updates send, worked out
// without touching the dongle.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace ravix {

// The largest rectangle a region or cursor update sends.
constexpr int kMaxSendWidth = 1680;
constexpr int kMaxSendHeight = 1200;
// The dongle is sent no run of columns narrower than this.
constexpr int kMinSendWidth = 28;
constexpr int kMaxBytesPerPixel = 4;
constexpr size_t kStageBufferSize = size_t(kMaxSendWidth) * kMaxSendHeight * kMaxBytesPerPixel;
constexpr size_t kCursorStageSize = 65536;

enum class Verdict {
    Send,     // x, y, w, h is what goes out
    Nothing,  // an empty rectangle: nothing to do, nothing to say
    Illegal,  // outside what the dongle accepts: nothing goes out, an assertion is logged
};

struct SendRect {
    Verdict verdict;
    int x, y, w, h;
};

constexpr bool withinSendLimits(int x, int y, int w, int h) {
    return x >= 0 && y >= 0 && w >= 1 && h >= 1 && w <= kMaxSendWidth && h <= kMaxSendHeight;
}

// What a region update sends for [x1, x2) x [y1, y2) of a source picture of
// srcWidth x srcHeight. Unless exact, the rectangle is widened to even sizes
// and at least kMinSendWidth columns, and moved back inside the picture.
// Columns are cut to the picture's width before the rectangle is moved, as
// lines are: a rectangle as wide as the picture or wider (a screen of odd
// width, a desktop wider than the screen's mode) is sent from the picture's
// left edge instead of being moved past it and refused.
constexpr SendRect fitRegion(int x1, int x2, int y1, int y2, bool exact, int srcWidth, int srcHeight) {
    int w = x2 - x1, h = y2 - y1, x = x1, y = y1;
    if (!exact) {
        if (w == 0 || h == 0) return SendRect{Verdict::Nothing, x, y, w, h};
        if (w % 2) ++w;
        if (h % 2) ++h;
        if (w < kMinSendWidth) w = kMinSendWidth;
        if (w > srcWidth) w = srcWidth;
        if (x + w > srcWidth) x = srcWidth - w;
        if (h > srcHeight) h = srcHeight;
        if (y + h > srcHeight) y = srcHeight - h;
    }
    if (!withinSendLimits(x, y, w, h)) return SendRect{Verdict::Illegal, x, y, w, h};
    return SendRect{Verdict::Send, x, y, w, h};
}

// What a cursor update sends for its picture at [x1, x2) x [y1, y2). A
// cursor reaching past the source picture's right edge is left out quietly.
constexpr SendRect fitCursor(int x1, int x2, int y1, int y2, int srcWidth) {
    const int w = x2 - x1, h = y2 - y1;
    if (x2 > srcWidth) return SendRect{Verdict::Nothing, x1, y1, w, h};
    if (w < 1 || h < 1 || w > kMaxSendWidth || h > kMaxSendHeight) return SendRect{Verdict::Illegal, x1, y1, w, h};
    return SendRect{Verdict::Send, x1, y1, w, h};
}

// Lines of rowBytes that fit a staging area of capacity bytes at once; a
// taller rectangle goes out in bands of this many lines.
constexpr int linesPerBand(size_t capacity, size_t rowBytes) {
    return rowBytes == 0 ? kMaxSendHeight : int(capacity / rowBytes);
}

// Rectangle test on centres and half sizes: the two overlap on the x axis
// or on the y axis (one axis is enough).
constexpr int absolute(int v) { return v < 0 ? -v : v; }
constexpr bool axisOverlap(int a1, int a2, int b1, int b2) {
    return (absolute(a2 - a1) + absolute(b2 - b1)) / 2 >= absolute((a1 + a2) / 2 - (b1 + b2) / 2);
}

static_assert(linesPerBand(kCursorStageSize, kMaxSendWidth* kMaxBytesPerPixel) >= 1,
              "a cursor line always fits its staging area");
static_assert(linesPerBand(kStageBufferSize, kMaxSendWidth* kMaxBytesPerPixel) == kMaxSendHeight,
              "a region update always goes out in one band");

}  // namespace ravix
