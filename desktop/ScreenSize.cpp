// SPDX-License-Identifier: MIT
// Following the screen's size: the first GC created after a mode switch
// moves the dongle to the new resolution, and a screen grown beyond the
// frame copy gets a larger one.
#include <algorithm>

#include "desktop/HookReports.h"
#include "desktop/XserverDesktop.h"
#include "dongle/RavixDongle.h"
#include "dongle/ravix_sender.h"
#include "dongle/zv_sleep.h"
#include "region/RegionHelper.h"

namespace {

// The lines are those of the CreateGC wrapper, which reports the new GC.
const char kCreateGC[] = "ravixCloneCreateGC";
constexpr unsigned kModeChangePauseSeconds = 5;

void sleepSeconds(unsigned seconds) { zv::sleepWhole(seconds * 1000000UL); }
ravix::PauseFunction modeChangePause = sleepSeconds;

// The frame copy has to hold every pixel of the screen: when the new screen
// is wider or taller than the frame copy, a new one takes its place, as
// wide and as tall as the larger of the two in each direction (a frame copy
// never shrinks). A screen with fewer pixels but a greater width or height
// would otherwise be read past the ends of the frame copy's rows or past
// the end of the frame copy.
void fitFrameCopy(XserverDesktop* desktop, int screenWidth, int screenHeight) {
    FullFramePixelBuffer& frame = desktop->frame;
    if (screenWidth <= frame.width && screenHeight <= frame.height) return;
    const int width = std::max(frame.width, screenWidth), height = std::max(frame.height, screenHeight);
    Xfree(frame.data);
    frame.data = static_cast<uint8_t*>(Xalloc(static_cast<unsigned long>(width) * static_cast<unsigned long>(height) *
                                              static_cast<unsigned long>(frame.format->bitsPerPixel / 8)));
    xf86Msg(X_ERROR, "%s: now a larger display size than original frame buffer\n", kCreateGC);
    frame.width = width;
    frame.height = height;
}

void markWholeScreen(XserverDesktop* desktop, ScreenPtr screen) {
    BoxRec whole{0, 0, screen->width, screen->height};
    RegionHelper area{};
    RegionHelperInit(&area);
    area.initBox(&area, screen, &whole, 0);
    if (area.reg && REGION_NOTEMPTY(area.reg)) desktop->markChanged(desktop, area.reg);
    RegionHelperFree(&area);
}

// A screen that grew while its mode stayed (a larger frame buffer set
// through RandR, panning): the frame copy grows with it and is read anew;
// the dongle keeps its mode and picture, now taken from the new copy.
void followScreenSize(XserverDesktop* desktop, ScreenPtr screen) {
    const FullFramePixelBuffer& frame = desktop->frame;
    if (screen->width <= frame.width && screen->height <= frame.height) return;
    xf86Msg(X_ERROR, "%s: screen size %d x %d, the mode stays\n", kCreateGC, screen->width, screen->height);
    fitFrameCopy(desktop, screen->width, screen->height);
    ravix::takeFrame(desktop->dongle, desktop);
    markWholeScreen(desktop, screen);
}

}  // namespace

namespace ravix {

// Compares the screen's current mode with the size the dongle was last set
// up for; after a change the dongle takes the new mode and, once it had
// time to settle, the whole screen. Without a change of mode the screen's
// own size is followed.
void reportGCCreated(XserverDesktop* desktop, ScreenPtr screen) {
    RavixDongle* dongle = desktop->dongle;
    const DisplayModeRec* mode = RVX_SCREEN_CURRENT_MODE(xf86Screens[screen->myNum]);
    if (static_cast<uint16_t>(mode->HDisplay) == dongle->srcWidth &&
        static_cast<uint16_t>(mode->VDisplay) == dongle->srcHeight) {
        followScreenSize(desktop, screen);
        return;
    }
    xf86Msg(X_ERROR, "%s: width: %d, height: %d, HD: %d, VD: %d\n", kCreateGC, dongle->srcWidth, dongle->srcHeight,
            mode->HDisplay, mode->VDisplay);
    xf86Msg(X_ERROR, "%s: resolution changed\n", kCreateGC);
    const short width = screen->width, height = screen->height;
    fitFrameCopy(desktop, width, height);
    dongle->Zorvek_ReInit(dongle, desktop);
    // With a sender thread the dongle settles on it, and the whole screen
    // goes out after the pause without holding the server up.
    if (ravix::sendsFromThread(dongle))
        ravix::submitPause(dongle, kModeChangePauseSeconds,
                           modeChangePause == sleepSeconds ? nullptr : modeChangePause);
    else
        modeChangePause(kModeChangePauseSeconds);
    markWholeScreen(desktop, screen);
}

PauseFunction setModeChangePause(PauseFunction pause) {
    const PauseFunction previous = modeChangePause;
    modeChangePause = pause ? pause : sleepSeconds;
    return previous;
}

}  // namespace ravix
