// SPDX-License-Identifier: MIT
// The window tree inside the host: geometry and clip computation, and the
// record of one change of the tree that moves contents and exposes what
// became visible.
#pragma once
#include <vector>

#include "state.h"

namespace x15host {

// Background states of a window, as the protocol numbers them.
enum BackgroundKind { kBackgroundNone = 0, kParentRelative = 1, kBackgroundPixel = 2, kBackgroundPixmap = 3 };

// The window's inside and its outside (border included), screen coordinates.
BoxRec insideBox(WindowPtr w);
BoxRec outerBox(WindowPtr w);

// Screen origin, viewability and clips of w and its inferiors, from w's
// parent (the root from the screen).
void placeWindow(WindowPtr w);
void computeClips(WindowPtr root);

// Calls fn(window) for w and every inferior, parents before children,
// higher siblings first.
template <typename Fn>
void forEachInTree(WindowPtr w, Fn&& fn) {
    fn(w);
    for (WindowPtr c = w->firstChild; c; c = c->nextSib) forEachInTree(c, fn);
}

// One change of a screen's window tree. Made before the change, it keeps
// every window's clips and geometry; finish() computes the new clips, gives
// windows whose clip or geometry changed a new serial number, moves the
// contents of a moved window through the screen's CopyWindow, and paints
// what became visible through PaintWindowBorder, RestoreAreas and
// PaintWindowBackground.
class TreeChange {
public:
    explicit TreeChange(WindowPtr root);
    ~TreeChange();
    TreeChange(const TreeChange&) = delete;
    TreeChange& operator=(const TreeChange&) = delete;

    // w and its inferiors moved as a whole from the old origin of w: what
    // was visible of them moves along.
    void moved(WindowPtr w, DDXPointRec oldOrigin) {
        moved_ = w;
        oldOrigin_ = oldOrigin;
    }
    // The contents of w and its inferiors are lost (a new size): all that
    // shows of them is exposed.
    void forgotten(WindowPtr w) { forgotten_ = w; }
    void finish();

private:
    struct Saved {
        WindowPtr w;
        RegionRec clip, border;
        DrawableRec geometry;
    };
    Saved* savedOf(WindowPtr w);

    WindowPtr root_;
    std::vector<Saved> saved_;
    WindowPtr moved_ = nullptr;
    DDXPointRec oldOrigin_{};
    WindowPtr forgotten_ = nullptr;
};

bool isInferiorOrSelf(WindowPtr w, WindowPtr ancestor);
// Unlinks w from its parent and frees it with its inferiors, without
// painting anything.
void freeWindowTree(WindowPtr w);

}  // namespace x15host
