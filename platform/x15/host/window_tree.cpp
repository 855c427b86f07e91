// SPDX-License-Identifier: MIT
// The window requests of the host API: creating, mapping, moving, resizing,
// restacking and destroying child windows. Each change of the tree runs as
// one TreeChange, which recomputes the clips and exposes.
#include "x15host/windows.h"

#include "scoped_region.h"
#include "window_tree.h"

namespace x15host {
namespace {

// Edits the sibling lists and geometry of windows, and wraps edits that can alter what is on
// screen in a TreeChange. Such a request first returns early on a null window, on the root or when
// nothing would change. It then builds the TreeChange from rootOf(w) while the tree is still in
// its old state, edits the fields or links, and calls finish() last. The background setter only
// stores values, while the border setter also paints directly through the screen. Siblings run
// from firstChild, the topmost, to lastChild, the lowest.
constexpr unsigned char kInputOutput = 1;

// The counter is raised before it is returned, so the first id is 0x200001. Ids of destroyed
// windows are not handed out again.
XID nextWindowId() {
    static XID id = 0x200000;
    return ++id;
}

WindowPtr rootOf(WindowPtr w) {
    while (w->parent) w = w->parent;
    return w;
}

// Each conditional picks the pointer to patch: the neighbour's link, or the parent's end pointer
// when w is first or last. The parent must not be null. w->parent stays set, which lets restack()
// link w back under the same parent.
void unlink(WindowPtr w) {
    WindowPtr p = w->parent;
    (w->prevSib ? w->prevSib->nextSib : p->firstChild) = w->nextSib;
    (w->nextSib ? w->nextSib->prevSib : p->lastChild) = w->prevSib;
    w->prevSib = w->nextSib = nullptr;
}

void linkOnTop(WindowPtr w) {
    WindowPtr p = w->parent;
    w->prevSib = nullptr;
    w->nextSib = p->firstChild;
    (p->firstChild ? p->firstChild->prevSib : p->lastChild) = w;
    p->firstChild = w;
}

void linkAtBottom(WindowPtr w) {
    WindowPtr p = w->parent;
    w->nextSib = nullptr;
    w->prevSib = p->lastChild;
    (p->lastChild ? p->lastChild->nextSib : p->firstChild) = w;
    p->lastChild = w;
}

// x and y name the outer corner, while origin is the corner inside the border: x = 10 with a
// border of 2 stores 12. The sum is made in long so that it can be clamped to 16 bits instead of
// wrapping.
void setPosition(WindowPtr w, int x, int y) {
    w->origin.x = clamp16(long(x) + w->borderWidth);
    w->origin.y = clamp16(long(y) + w->borderWidth);
}

bool validSize(int width, int height) { return width > 0 && height > 0 && width <= 0x7fff && height <= 0x7fff; }

}  // namespace

// Each recursive call unlinks the child it frees, so firstChild moves on to the next sibling and
// the loop ends. w itself leaves its parent's list before it is deleted, so no sibling keeps a
// pointer to it.
void freeWindowTree(WindowPtr w) {
    while (w->firstChild) freeWindowTree(w->firstChild);
    if (w->parent) unlink(w);
    for (RegionRec* r : {&w->clipList, &w->borderClip, &w->winSize, &w->borderSize}) miRegionUninit(r);
    dixFreePrivates(w->devPrivates);
    delete w;
}

// Returns null for a missing parent or a size or border out of range. Depth, bits per pixel and
// screen come from the parent. No TreeChange is needed here, because the window starts unmapped;
// mapWindow() makes one when it is to show.
WindowPtr createWindow(WindowPtr parent, int x, int y, int width, int height, int borderWidth,
                       const WindowAttributes& a) {
    if (!parent || !validSize(width, height) || borderWidth < 0 || borderWidth > 0x7fff) return nullptr;
    auto* w = new WindowRec{};
    DrawableRec& d = w->drawable;
    d.type = DRAWABLE_WINDOW;
    d.c_class = kInputOutput;
    d.depth = parent->drawable.depth;
    d.bitsPerPixel = parent->drawable.bitsPerPixel;
    d.id = nextWindowId();
    d.width = static_cast<unsigned short>(width);
    d.height = static_cast<unsigned short>(height);
    d.pScreen = parent->drawable.pScreen;
    d.serialNumber = nextSerialNumber();
    w->parent = parent;
    w->borderWidth = static_cast<unsigned short>(borderWidth);
    setPosition(w, x, y);
    w->backgroundState = a.background == WindowAttributes::None             ? kBackgroundNone
                         : a.background == WindowAttributes::ParentRelative ? kParentRelative
                                                                            : kBackgroundPixel;
    w->background.pixel = a.backgroundPixel;
    w->borderIsPixel = 1;
    w->border.pixel = a.borderPixel;
    w->backingStore = static_cast<unsigned>(a.backingStore) & 3;
    // The four regions must be initialised before placeWindow() and the clip code work with them;
    // freeWindowTree() releases the same four.
    for (RegionRec* r : {&w->clipList, &w->borderClip, &w->winSize, &w->borderSize}) miRegionInit(r, nullptr, 1);
    linkOnTop(w);
    placeWindow(w);
    return w;
}

void destroyWindow(WindowPtr w) {
    if (!w || !w->parent) return;
    // The root is looked up before w is freed, because the walk starts at w.
    TreeChange change(rootOf(w));
    freeWindowTree(w);
    change.finish();
}

void mapWindow(WindowPtr w) {
    if (!w || !w->parent || w->mapped) return;
    TreeChange change(rootOf(w));
    w->mapped = 1;
    change.finish();
}

void unmapWindow(WindowPtr w) {
    if (!w || !w->parent || !w->mapped) return;
    TreeChange change(rootOf(w));
    w->mapped = 0;
    change.finish();
}

void moveWindow(WindowPtr w, int x, int y) {
    if (!w || !w->parent) return;
    TreeChange change(rootOf(w));
    // setPosition() changes only origin, relative to the parent. drawable.x and drawable.y still
    // hold the old screen position here, and they have to be read before finish().
    change.moved(w, DDXPointRec{w->drawable.x, w->drawable.y});
    setPosition(w, x, y);
    change.finish();
}

void configureWindow(WindowPtr w, int x, int y, int width, int height) {
    if (!w || !w->parent || !validSize(width, height)) return;
    // With the size unchanged the request is a plain move, which keeps the visible contents. A new
    // size goes through forgotten() instead.
    if (width == w->drawable.width && height == w->drawable.height) return moveWindow(w, x, y);
    TreeChange change(rootOf(w));
    change.forgotten(w);
    setPosition(w, x, y);
    w->drawable.width = static_cast<unsigned short>(width);
    w->drawable.height = static_cast<unsigned short>(height);
    change.finish();
}

namespace {
// A window already at the requested end has no sibling on that side, so the call returns without
// recomputing clips or exposing anything.
void restack(WindowPtr w, bool onTop) {
    if (!w || !w->parent || !(onTop ? w->prevSib : w->nextSib)) return;
    TreeChange change(rootOf(w));
    unlink(w);
    onTop ? linkOnTop(w) : linkAtBottom(w);
    change.finish();
}
}  // namespace

void raiseWindow(WindowPtr w) { restack(w, true); }
void lowerWindow(WindowPtr w) { restack(w, false); }

// Stores the new background without repainting; the pixel appears when the background is next
// painted, for example by clearArea().
void setWindowBackground(WindowPtr w, uint32_t pixel) {
    if (!w) return;
    w->backgroundState = kBackgroundPixel;
    w->background.pixel = pixel;
}

void setWindowBorder(WindowPtr w, uint32_t pixel) {
    if (!w) return;
    w->borderIsPixel = 1;
    w->border.pixel = pixel;
    // What is left after taking the inside box out of borderClip is the visible part of the border
    // alone, so painting it cannot touch the window's contents.
    ScopedRegion border(&w->borderClip);
    ScopedRegion inside(insideBox(w));
    miSubtract(border, border, inside);
    if (!border.empty()) w->drawable.pScreen->PaintWindowBorder(w, border, PW_BORDER);
}

void clearArea(WindowPtr w, int x, int y, int width, int height, bool exposures) {
    if (w) w->drawable.pScreen->ClearToBackground(w, x, y, width, height, exposures ? TRUE : FALSE);
}

}  // namespace x15host
