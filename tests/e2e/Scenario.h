// SPDX-License-Identifier: MIT
// A scripted desktop on the host screen: windows drawn with every core GC
// operation and with Render, a short video clip, moved, restacked, resized
// and unmapped, text, a cursor that moves and changes shape. Each step is what one or a few client requests
// do; after each, the mirror must show the screen. The module must be
// running on the host (the extension initialised) before the first step.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "x15host/host.h"
#include "xsrv.h"

namespace e2e {

// The host the desktop needs: Render, and Xv with one overlay adaptor.
x15host::Config desktopConfig();

// Where the video clip shows, in window C, and its colour key: the key the
// mirror's hand-off gives the primary adaptor.
extern const xRectangle kVideo;
constexpr uint32_t kVideoKey = 0;

// The desktop's windows, GCs, pixmaps and cursors. Windows go with the
// host when it closes; the rest is freed here.
class Desk {
public:
    Desk() = default;
    ~Desk();
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    // A GC of the screen drawing in fg with the given line width, cap and
    // join style (validated by the first request that uses it).
    GCPtr gc(uint32_t fg, int lineWidth = 0, int capStyle = CapButt, int joinStyle = 0);
    // A GC for depth-1 pixmaps, drawing ones.
    GCPtr bitmapGC();
    PixmapPtr pixmap(int width, int height, int depth = 0);
    // Keeps a picture to free it with the desk.
    PicturePtr picture(PicturePtr made);
    // A cursor of w x h whose source and mask are patterns made from seed.
    CursorPtr cursor(int width, int height, int xhot, int yhot, unsigned seed);

    WindowPtr a = nullptr, b = nullptr, c = nullptr;

private:
    std::vector<GCPtr> gcs_;
    std::vector<PixmapPtr> pixmaps_;
    std::vector<PicturePtr> pictures_;
    std::vector<CursorPtr> cursors_;
};

struct Step {
    std::string name;
    std::function<void(Desk&)> run;
};

// The desktop's steps, in order. Each ends with a pass of the main loop,
// so the block handler has seen the pointer.
std::vector<Step> desktopSteps();

}  // namespace e2e
