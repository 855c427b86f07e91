// SPDX-License-Identifier: MIT
// The dongle object at start-up: its driver records, the search for the
// dongle, the first mode, and the operation slots.
#include "dongle/RavixDongle.h"

#include "dongle/DesktopAccess.h"
#include "dongle/ravix_link.h"
#include "dongle/ravix_mode_choice.h"
#include "dongle/zv_driver.h"
#include "log/RepeatingLine.h"
#include "xsrv.h"

extern "C" {

RavixDongle ravixCloneDongle;

void Zorvek_Empty(RavixDongle*) {}

int RavixDongleInit(RavixDongle* dongle, XserverDesktop* desktop) {
    static const char kWho[] = "RavixDongleInit";
    const DisplayModeRec* mode = RVX_SCREEN_CURRENT_MODE(xf86Screens[ravix::desktopScreen(desktop)->myNum]);
    const FullFramePixelBuffer& frame = ravix::desktopFrame(desktop);

    // No kernel device is opened: -1, never a real descriptor (the zeroed
    // record's 0 would name the server's standard input).
    dongle->kernelFd = -1;
    dongle->extendMode = 0;
    if (frame.width != mode->HDisplay || frame.height != mode->VDisplay) {
        dongle->extendMode = 1;
        xf86Msg(X_ERROR, "%s: now EXTEND mode\n", kWho);
    }

    zv_init();
    dongle->handle = zv_new_device();
    if (!dongle->handle) {
        xf86Msg(X_ERROR, "KVQ: %s: zv_new_device failed\n", kWho);
        return FALSE;
    }
    // A new start of the mirror begins the limits of repeated log lines and
    // the back-off afresh.
    ravix::restartRepeatingLines();
    dongle->backoff = ravix::AttachBackoff{};
    const uint32_t started = GetTimeInMillis();
    if (zv_find_dongle(dongle->handle)) {
        dongle->unavailable = 0;
    } else {
        dongle->unavailable = 1;
        xf86Msg(X_ERROR, "KVQ: %s: no ravix dongle available now\n", kWho);
        ravix::noteFailureSince(dongle, ravix::AttachFailure::NotFound, started);
    }

    const int depthIndex = ravix::desktopBytesPerPixel(desktop) - 1;
    dongle->modeIndex = RAVIX_GetModeID(dongle, mode->HDisplay, mode->VDisplay, depthIndex);
    xf86Msg(X_ERROR, "%s: ravix dongle mode index: %d\n", kWho, dongle->modeIndex);
    if (dongle->modeIndex == ravix::kNoMode) xf86Msg(X_ERROR, "%s: found no proper mode\n", kWho);

    ravix::takeFrame(dongle, desktop);

    if (!dongle->unavailable) {
        if (dongle->modeIndex == ravix::kNoMode) {
            dongle->unavailable = 1;
            ravix::closeHandle(dongle);
        } else if (!ravix::setModeOrGiveUp(dongle, kWho)) {
            ravix::noteFailureSince(dongle, ravix::AttachFailure::ModeNotSet, started);
        }
    }

    dongle->Zorvek_Update_Region = Zorvek_Update_Region;
    dongle->Zorvek_Update_Cursor = Zorvek_Update_Cursor;
    dongle->Zorvek_ReInit = Zorvek_ReInit;
    dongle->Zorvek_SetMode = Zorvek_SetMode;
    dongle->Zorvek_Blank = Zorvek_Blank;
    dongle->PutImage = PutImage;
    dongle->Zorvek_Empty = Zorvek_Empty;
    return TRUE;
}

}  // extern "C"
