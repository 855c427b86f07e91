// SPDX-License-Identifier: MIT
// What the dongle's monitor must show for the host screen as it is now: the
// screen's pixels at 3 bytes per pixel, placed with the mode's centring
// offset, and the cursor drawn over them as the module draws it (its shown
// pixels in the foreground or background colour, nothing of it where its
// mask is clear).
#pragma once
#include <string>

#include "emu/Emulator.h"
#include "xsrv.h"

namespace e2e {

// The screen's picture as the dongle should hold it, the size of the
// dongle's frame; pixels outside the screen's picture are copied from
// `frame`, which nothing of the mirror covers.
emu::Image expectedPicture(const emu::Image& frame, CursorPtr cursor, int spriteX, int spriteY);

// Pixels of the dongle's frame that differ from what they should be, and
// where the first of them is; "" when none does.
struct Comparison {
    long differing = 0;
    std::string first;
};
Comparison compareWithScreen(const emu::Image& frame, CursorPtr cursor, int spriteX, int spriteY);

}  // namespace e2e
