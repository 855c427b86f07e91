// SPDX-License-Identifier: MIT
// The desktop object: building it for the mirrored screen (pixel format,
// size, frame copy, colormap, update server) and tearing it down.
#include "desktop/XserverDesktop.h"

#include <cstdio>

#include "xsrv.h"

namespace {

// Builds the desktop in place and takes it apart again. Init derives the pixel format from the
// root depth and root visual, sizes and allocates the frame copy, starts the update server on it
// and fills the operation table last. The table doubles as the built flag: Init clears it first,
// so an early return leaves a desktop that reports not ready. Free reads the same flag to decide
// whether there is a server to shut down.
const char kInit[] = "XserverDesktopInit";

// Position of a colour mask's lowest bit, -1 for an empty mask.
constexpr int32_t maskShift(unsigned long mask) {
    // An empty mask has no set bit, so the loop below would never end.
    if (!mask) return -1;
    int32_t shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// The test keeps an empty mask from being shifted by -1, which is undefined. For 0x07E0 the shift
// is 5 and the result 0x3F, a largest component value of 63.
constexpr int32_t maskMax(unsigned long mask) { return mask ? int32_t(mask >> maskShift(mask)) : 0; }

static_assert(maskShift(0xF800) == 11 && maskMax(0xF800) == 31, "5 bits from bit 11");
static_assert(maskShift(0) == -1 && maskMax(0) == 0, "empty mask");

const PixmapFormatRec* pixmapFormatFor(int depth) {
    for (int i = 0; i < screenInfo.numPixmapFormats; ++i)
        if (screenInfo.formats[i].depth == depth) return &screenInfo.formats[i];
    return nullptr;
}

const VisualRec* rootVisualOf(ScreenPtr screen) {
    for (int i = 0; i < screen->numVisuals; ++i)
        if (screen->visuals[i].vid == screen->rootVisual) return &screen->visuals[i];
    return nullptr;
}

void setColours(PixelFormat& pf, const VisualRec& visual) {
    pf.redShift = maskShift(visual.redMask);
    pf.greenShift = maskShift(visual.greenMask);
    pf.blueShift = maskShift(visual.blueMask);
    pf.redMax = maskMax(visual.redMask);
    pf.greenMax = maskMax(visual.greenMask);
    pf.blueMax = maskMax(visual.blueMask);
}

void wakeup(XserverDesktop*) {}

void fillOperations(XserverDesktop* d) {
    d->markChanged = markChanged;
    d->markCopied = markCopied;
    d->scheduleUpdate = scheduleUpdate;
    d->grabRegion = grabRegion;
    d->setCursorImage = setCursorImage;
    d->loadColormap = loadColormap;
    d->trackCursor = trackCursor;
    d->wakeup = wakeup;
    d->grabScreen = grabScreen;
}

void clearOperations(XserverDesktop* d) {
    d->markChanged = nullptr;
    d->markCopied = nullptr;
    d->scheduleUpdate = nullptr;
    d->grabRegion = nullptr;
    d->setCursorImage = nullptr;
    d->loadColormap = nullptr;
    d->trackCursor = nullptr;
    d->wakeup = nullptr;
    d->grabScreen = nullptr;
}

}  // namespace

extern "C" {

XserverDesktop ravixCloneDesktop;

void XserverDesktopInit(XserverDesktop* desktop, ScreenPtr screen) {
    const ScrnInfoRec* scrn = xf86Screens[screen->myNum];
    desktop->screen = screen;
    desktop->timerPending = false;
    desktop->grabActive = false;
    desktop->hooksMuted = false;
    desktop->colormap = nullptr;
    clearOperations(desktop);

    FullFramePixelBuffer& frame = desktop->frame;
    FullFramePixelBufferInit(&frame);
    PixelFormat& pf = frame.embeddedFormat;
    pf.depth = screen->rootDepth;
    // Depth counts the meaningful bits, bitsPerPixel the storage: depth 24 is commonly stored in
    // 32. The frame copy is sized by the storage.
    if (const PixmapFormatRec* pixmap = pixmapFormatFor(screen->rootDepth))
        pf.bitsPerPixel = pixmap->bitsPerPixel;
    else
        fprintf(stderr, "no pixmap format for root depth\n");
    pf.bigEndian = screenInfo.imageByteOrder == MSBFirst;
    const VisualRec* visual = rootVisualOf(screen);
    if (!visual) {
        // Without the root visual's masks the frame copy's pixels have no
        // meaning: the mirror is not started on such a screen.
        fprintf(stderr, "no visual rec for root visual\n");
        xf86Msg(X_ERROR, "%s: no visual for the root visual, the desktop is not built\n", kInit);
        return;
    }
    setColours(pf, *visual);

    const DisplayModeRec* mode = RVX_SCREEN_CURRENT_MODE(scrn);
    int virtualX = scrn->display ? scrn->display->virtualX : 0;
    int virtualY = scrn->display ? scrn->display->virtualY : 0;
    // The frame copy has to cover at least the current mode. Without a display record virtualX is
    // 0, and a mode 1280 wide raises it to 1280; RavixDongleInit later compares these sizes with
    // the mode to detect a larger desktop.
    if (virtualX < mode->HDisplay) {
        xf86Msg(X_ERROR, "%s: desktop virtualX < width\n", kInit);
        virtualX = mode->HDisplay;
    }
    if (virtualY < mode->VDisplay) {
        xf86Msg(X_ERROR, "%s: desktop virtualY < height\n", kInit);
        virtualY = mode->VDisplay;
    }
    frame.width = virtualX;
    frame.height = virtualY;
    xf86Msg(X_ERROR, "%s: desktop width: %d, height: %d\n", kInit, mode->HDisplay, mode->VDisplay);
    xf86Msg(X_ERROR, "%s: desktop virtualX: %d, virtualY: %d\n", kInit, virtualX, virtualY);
    xf86Msg(X_ERROR, "%s: desktop color depth: %d\n", kInit, pf.bitsPerPixel);

    // The factors are widened first, so the product is not computed in int. 1920 x 1080 at 32 bits
    // takes 1920 * 4 * 1080 = 8294400 bytes, without padding between lines.
    frame.data = static_cast<uint8_t*>(
        Xalloc(static_cast<unsigned long>(virtualX) * static_cast<unsigned long>(pf.bitsPerPixel / 8) *
               static_cast<unsigned long>(virtualY)));

    // Called directly because the table's slot is still null here.
    loadColormap(desktop, screen);
    VNCServerSTInit(&desktop->server);
    desktop->server.setPixelBuffer(&desktop->server, desktop);
    fillOperations(desktop);
}

// A freed desktop is no longer built: its operations are cleared with it.
void XserverDesktopFree(XserverDesktop* desktop) {
    if (XserverDesktopReady(desktop)) {
        // The timer callback gets this desktop as its argument, so it must be disarmed before the
        // server it would send through is freed.
        ravix::cancelDeferredUpdate(desktop);
        VNCServerSTFree(&desktop->server);
    }
    FullFramePixelBufferFree(&desktop->frame);
    clearOperations(desktop);
}

// One slot can stand for the whole table because the slots are filled and cleared together.
Bool XserverDesktopReady(const XserverDesktop* desktop) { return desktop->markChanged != nullptr; }

void loadColormap(XserverDesktop* desktop, ScreenPtr screen) {
    desktop->screen = screen;
    // At least one entry, so the list is never a zero-byte allocation.
    const int capacity = screen->maxInstalledCmaps > 0 ? screen->maxInstalledCmaps : 1;
    XID* ids = static_cast<XID*>(Xalloc(sizeof(XID) * static_cast<unsigned long>(capacity)));
    if (!ids) return;
    // A screen with no colormap installed leaves the cursor colours unresolved
    // rather than looking up an id that was never written.
    if (screen->ListInstalledColormaps(screen, ids) > 0)
        desktop->colormap = static_cast<ColormapPtr>(LookupIDByType(ids[0], RT_COLORMAP));
    Xfree(ids);
}

}  // extern "C"
