// SPDX-License-Identifier: MIT
// Screen dumps of `xwd -root` as RGB pictures, and the comparison of such a
// picture with what the dongle's monitor shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "emu/Image.h"

namespace xwd {

// How the pixel values of an indexed visual become colours: through the
// dump's colormap (what the screen shows), or through the dongle's fixed
// 8-bit palette (what the dongle shows for the same values).
enum class Indexed { Colormap, DonglePalette };

// Decodes an XWD dump (file version 7, ZPixmap, 8 to 32 bits per pixel;
// true or direct colour through the masks, other visuals as `indexed`
// says). Returns false and says why in `error`.
bool decode(const std::vector<uint8_t>& file, emu::Image& out, std::string* error, Indexed indexed = Indexed::Colormap);
// Reads the file first; "-" is standard input.
bool load(const std::string& path, emu::Image& out, std::string* error, Indexed indexed = Indexed::Colormap);

// A screen rectangle left out of a comparison: the cursor, for one. The
// dongle shows the cursor drawn into its frame, a screen dump does not.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct CompareOptions {
    // Where the screen's pixel (0, 0) lies on the monitor. Unset: centred,
    // (monitor size - screen size) / 2 rounded toward zero on each axis,
    // as the module places a screen that is smaller than the dongle's mode.
    bool offsetGiven = false;
    int offsetX = 0, offsetY = 0;
    std::vector<Box> excluded;
    int tolerance = 0;  // largest difference per colour channel still counted as equal
};

struct CompareResult {
    long compared = 0;  // screen pixels that land on the monitor and are not excluded
    long differing = 0;
    int maxDelta = 0;  // largest channel difference seen
    // Bounding box of the differing pixels in screen coordinates, ends exclusive.
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool same() const { return differing == 0; }
};

CompareResult compare(const emu::Image& screen, const emu::Image& monitor, const CompareOptions& options,
                      emu::Image* diff = nullptr);

// Parses "X,Y" and "X,Y,W,H".
bool parsePoint(const std::string& text, int& x, int& y);
bool parseBox(const std::string& text, Box& box);

}  // namespace xwd
