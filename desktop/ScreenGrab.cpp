// SPDX-License-Identifier: MIT
// Reading the screen into the frame copy, scan line by scan line, and
// handing the area read to the dongle.
#include <algorithm>

#include "desktop/XserverDesktop.h"
#include "dongle/RavixDongle.h"
#include "log/RepeatingLine.h"
#include "xsrv.h"

namespace {

// The rectangles of the region being grabbed. Drawing reports a handful
// at a time, and those stay on the stack; a longer list is allocated.
class RectList {
public:
    explicit RectList(int n)
        : rects_(n <= kOnStack ? onStack_ : static_cast<Rect*>(Xalloc(sizeof(Rect) * size_t(n)))) {}
    ~RectList() {
        if (rects_ != onStack_) Xfree(rects_);
    }
    RectList(const RectList&) = delete;
    RectList& operator=(const RectList&) = delete;

    Rect* get() const { return rects_; }

private:
    static constexpr int kOnStack = 16;
    Rect onStack_[kOnStack];
    Rect* rects_;
};

// Reports that the module's own screen reads cause are not changes.
class GrabScope {
public:
    explicit GrabScope(XserverDesktop* desktop) : desktop_(desktop) { desktop_->grabActive = true; }
    ~GrabScope() { desktop_->grabActive = false; }
    GrabScope(const GrabScope&) = delete;
    GrabScope& operator=(const GrabScope&) = delete;

private:
    XserverDesktop* desktop_;
};

// Copies rows [top, bottom) of columns [left, right) of the root window
// into the frame copy at the same place.
void readRows(XserverDesktop* desktop, int left, int right, int top, int bottom) {
    ScreenPtr screen = desktop->screen;
    DrawablePtr root = &WindowTable[screen->myNum]->drawable;
    const FullFramePixelBuffer& frame = desktop->frame;
    const size_t bytesPerPixel = size_t(frame.format->bitsPerPixel / 8);
    const size_t stride = bytesPerPixel * size_t(frame.width);
    for (int y = top; y < bottom; ++y) {
        char* dest = reinterpret_cast<char*>(frame.data + size_t(y) * stride + size_t(left) * bytesPerPixel);
        screen->GetImage(root, left, y, right - left, 1, ZPixmap, ~0UL, dest);
    }
}

bool outsideDesktop(const Rect& r, int width, int height) {
    return r.y2 < r.y1 || r.y1 < 0 || r.y2 > height || r.x2 < r.x1 || r.x1 < 0 || r.x2 < 0 || r.x2 > width;
}

}  // namespace

extern "C" {

void grabRegion(XserverDesktop* desktop, const Region* region) {
    if (gFirst && desktop->dongle->extendMode == 1) gFirst = 0;
    if (!desktop->screen->GetImage) return;
    GrabScope grab(desktop);

    const int n = RegionNumRects(region);
    if (n <= 0) return;
    const RectList rects(n);
    if (!rects.get()) return;
    region->listRects(region, rects.get());

    const int width = desktop->frame.width, height = desktop->frame.height;
    const Rect frame{0, 0, width, height};
    Rect box{0, 0, 0, 0};
    for (int i = 0; i < n; ++i) {
        const Rect& r = rects.get()[i];
        if (outsideDesktop(r, width, height))
            RAVIX_LOG_REPEATING("KVQ: %s: ASSERTION: yBeg: %d, yEnd: %d\n", "grabRegion", r.y1, r.y2);
        // The part on the frame copy is read and sent; a rectangle reaching
        // past the desktop (drawing partly off its edge) keeps that part.
        const Rect part = rect_intersect(r, frame);
        if (rect_is_empty(part)) continue;
        readRows(desktop, part.x1, part.x2, part.y1, part.y2);
        box = union_boundary(box, part);
    }
    if (rect_is_empty(box)) return;
    RavixDongle* dongle = desktop->dongle;
    dongle->Zorvek_Update_Region(dongle, 0, desktop->frame.data, box.x1, box.x2, box.y1, box.y2);
}

void grabScreen(XserverDesktop* desktop) {
    if (!desktop->screen->GetImage) return;
    GrabScope grab(desktop);
    const int width = desktop->frame.width, height = desktop->frame.height;
    readRows(desktop, 0, width, 0, height);
    RavixDongle* dongle = desktop->dongle;
    dongle->Zorvek_Update_Region(dongle, 0, desktop->frame.data, 0, width, 0, height);
}

}  // extern "C"
