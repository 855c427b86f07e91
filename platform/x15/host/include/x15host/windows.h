// SPDX-License-Identifier: MIT
// The host's window tree: child windows of the root and of each other,
// created, mapped, moved, resized and restacked as a client's requests do.
// After every change each window's clipList and borderClip (screen
// coordinates), viewable flag and drawable origin are what an X server
// computes; contents that move go through the screen's CopyWindow member
// and what becomes visible is painted through PaintWindowBorder,
// RestoreAreas (windows with backing store) and PaintWindowBackground, so a
// module's wrappers see every call.
#pragma once
#include <cstdint>

#include "xsrv.h"

namespace x15host {

// Backing-store hints of a window, as the protocol numbers them.
enum BackingStore { kNotUseful = 0, kWhenMapped = 1, kAlways = 2 };

struct WindowAttributes {
    enum Background { Pixel, None, ParentRelative };
    Background background = Pixel;
    uint32_t backgroundPixel = 0;
    uint32_t borderPixel = 0;
    int backingStore = kNotUseful;
};

// An InputOutput window at the root depth, unmapped, above its siblings.
// (x, y) is its outer corner relative to the parent's inside; width and
// height exclude the border. Null for a zero or negative size or a missing
// parent.
WindowPtr createWindow(WindowPtr parent, int x, int y, int width, int height, int borderWidth = 0,
                       const WindowAttributes& attributes = {});
// Unmaps the window (exposing what it covered) and frees it with its inferiors.
void destroyWindow(WindowPtr window);
void mapWindow(WindowPtr window);
void unmapWindow(WindowPtr window);
// A new outer corner, same size: what was visible of the window and its
// inferiors moves along through CopyWindow; the rest is exposed.
void moveWindow(WindowPtr window, int x, int y);
// A new outer corner and size: the window's contents are forgotten, as
// with the default (Forget) bit gravity, and all of it that shows is
// exposed with its inferiors.
void configureWindow(WindowPtr window, int x, int y, int width, int height);
void raiseWindow(WindowPtr window);
void lowerWindow(WindowPtr window);
// A new background pixel; nothing is repainted until the window is exposed
// or cleared, as with ChangeWindowAttributes.
void setWindowBackground(WindowPtr window, uint32_t pixel);
// A new border pixel; the visible border is repainted.
void setWindowBorder(WindowPtr window, uint32_t pixel);
// A ClearArea request: the screen's ClearToBackground member. A zero width
// or height reaches to the window's edge.
void clearArea(WindowPtr window, int x, int y, int width, int height, bool exposures = false);

}  // namespace x15host
