// SPDX-License-Identifier: MIT
// Switching the current mode, as a resolution change does: the mode's size
// becomes the screen's size, the framebuffer and the root window follow, the
// part of the root that appears is painted, and the configuration's Display
// subsection stays as it was.
#include <cstring>

#include "window_tree.h"

namespace x15host {

bool setScreenSize(int width, int height, int index) {
    if (!started() || index < 0 || index >= static_cast<int>(state().screens.size()) || width <= 0 || height <= 0 ||
        width > 0x7fff || height > 0x7fff)
        return false;
    ScreenState& s = screenState(index);
    ScreenRec& r = s.screen;

    // The top-left part both sizes share keeps its pixels; the rest is black.
    const int stride = paddedRowBytes(width, s.bitsPerPixel);
    std::vector<uint8_t> fb(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
    const int keepRows = std::min<int>(height, r.height);
    const int keepBytes = std::min(stride, s.stride);
    for (int y = 0; y < keepRows && !s.fb.empty(); ++y)
        memcpy(&fb[static_cast<size_t>(y) * stride], &s.fb[static_cast<size_t>(y) * s.stride],
               static_cast<size_t>(keepBytes));
    s.fb.swap(fb);
    s.stride = stride;

    // The root takes the new size; windows are clipped to it and what
    // appears of the root is exposed.
    TreeChange change(&s.root);
    r.width = static_cast<short>(width);
    r.height = static_cast<short>(height);
    r.mmWidth = static_cast<short>(width * 254 / 960);
    r.mmHeight = static_cast<short>(height * 254 / 960);
    resizeRootWindow(s);
    change.finish();

    s.scrn.virtualX = width;
    s.scrn.virtualY = height;
    s.scrn.displayWidth = width;
    return true;
}

bool switchMode(int width, int height, int index) {
    if (!setScreenSize(width, height, index)) return false;
    ScreenState& s = screenState(index);
    s.modeName = std::to_string(width) + "x" + std::to_string(height);
    s.mode.name = &s.modeName[0];
    s.mode.HDisplay = width;
    s.mode.VDisplay = height;
    return true;
}

}  // namespace x15host
