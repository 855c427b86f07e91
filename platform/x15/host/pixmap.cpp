// SPDX-License-Identifier: MIT
// Pixmaps: off-screen drawables with their own pixel memory.
#include "state.h"

namespace x15host {

// Pixmaps are made here as two allocations, the record and its pixel memory, which are freed
// together when the last reference goes. createPixmap and destroyPixmap call through the screen's
// function pointers, so whatever the screen has installed there does the work.
PixmapPtr hostCreatePixmap(ScreenPtr pScreen, int width, int height, int depth, unsigned) {
    const int bpp = bitsPerPixelOfDepth(depth);
    // The size limit keeps coordinates inside a pixmap within signed 16 bits, the range of region
    // boxes.
    if (!bpp || width < 0 || height < 0 || width > 0x7fff || height > 0x7fff) return nullptr;
    auto* p = static_cast<PixmapPtr>(Xcalloc(sizeof(PixmapRec)));
    if (!p) return nullptr;
    p->devKind = paddedRowBytes(width, bpp);
    p->devPrivate.ptr = Xcalloc(static_cast<unsigned long>(p->devKind) * static_cast<unsigned long>(height));
    if (!p->devPrivate.ptr) {
        Xfree(p);
        return nullptr;
    }
    DrawableRec& d = p->drawable;
    d.type = DRAWABLE_PIXMAP;
    d.depth = static_cast<unsigned char>(depth);
    d.bitsPerPixel = static_cast<unsigned char>(bpp);
    d.width = static_cast<unsigned short>(width);
    d.height = static_cast<unsigned short>(height);
    d.pScreen = pScreen;
    d.serialNumber = nextSerialNumber();
    p->refcnt = 1;
    return p;
}

Bool hostDestroyPixmap(PixmapPtr p) {
    if (!p || --p->refcnt > 0) return TRUE;
    // The list of privates hangs off the record, so it has to be freed before the record itself.
    dixFreePrivates(p->devPrivates);
    Xfree(p->devPrivate.ptr);
    Xfree(p);
    return TRUE;
}

PixmapPtr createPixmap(ScreenPtr pScreen, int width, int height, int depth) {
    // Depth 0 asks for the depth of the screen's root.
    return pScreen->CreatePixmap(pScreen, width, height, depth ? depth : pScreen->rootDepth, 0);
}

void destroyPixmap(PixmapPtr pixmap) {
    if (pixmap) pixmap->drawable.pScreen->DestroyPixmap(pixmap);
}

}  // namespace x15host
