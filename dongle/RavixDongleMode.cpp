// SPDX-License-Identifier: MIT
// The dongle's mode: its choice from the X screen's size and depth, the
// change after a resolution change, and the kernel-device operations.
#include <sys/ioctl.h>
#include <unistd.h>

#include "dongle/DesktopAccess.h"
#include "dongle/RavixDongle.h"
#include "dongle/ravix_geometry.h"
#include "dongle/ravix_link.h"
#include "dongle/ravix_mode_choice.h"
#include "dongle/ravix_sender.h"
#include "dongle/zv_ioctl.h"
#include "xsrv.h"

extern "C" {

// Chooses the dongle mode for a picture size and depth, and applies it by one of two routes.
// Zorvek_ReInit goes through the dongle's handle, while Zorvek_SetMode and Zorvek_Blank issue
// ioctls on kernelFd and send nothing when it is negative. Both mode changes start with the choice
// made here, which stores the source size in every case but the mode's size only when one was
// found. Storing modeIndex is left to the caller, so Zorvek_SetMode can still compare the old
// index with the new.
uint8_t RAVIX_GetModeID(RavixDongle* dongle, int width, int height, int depthIndex) {
    dongle->srcWidth = uint16_t(width);
    dongle->srcHeight = uint16_t(height);
    const ravix::ModeChoice choice = ravix::chooseMode(width, height, depthIndex);
    if (choice.sized) {
        dongle->dstWidth = choice.width;
        dongle->dstHeight = choice.height;
    }
    return choice.index;
}

int Zorvek_ReInit(RavixDongle* dongle, XserverDesktop* desktop) {
    static const char kWho[] = "Zorvek_ReInit";
    const int depthIndex = ravix::desktopBytesPerPixel(desktop) - 1;
    const DisplayModeRec* mode = RVX_SCREEN_CURRENT_MODE(xf86Screens[ravix::desktopScreen(desktop)->myNum]);
    xf86Msg(X_ERROR, "KVQ: %s: resX: %d, resY: %d\n", kWho, mode->HDisplay, mode->VDisplay);

    dongle->modeIndex = RAVIX_GetModeID(dongle, mode->HDisplay, mode->VDisplay, depthIndex);
    xf86Msg(X_ERROR, "%s: ravix dongle mode index: %d\n", kWho, dongle->modeIndex);
    const bool deferred = ravix::sendsFromThread(dongle);
    if (dongle->modeIndex == ravix::kNoMode) {
        xf86Msg(X_ERROR, "%s: found no proper mode\n", kWho);
        dongle->unavailable = 1;
        if (deferred)
            ravix::submitModeSet(dongle, ravix::kNoMode, kWho);
        else
            ravix::closeHandle(dongle);
        return 0;
    }
    ravix::takeFrame(dongle, desktop);
    // The sender thread sets the mode after what it has on the wire; the
    // X thread learns the outcome from it.
    if (deferred) {
        ravix::submitModeSet(dongle, dongle->modeIndex, kWho);
        return 0;
    }
    // An attached dongle that does not take the new mode is lost as by a
    // failed transfer; one that is away is looked for again as before.
    const bool attached = !dongle->unavailable;
    const uint32_t started = GetTimeInMillis();
    if (!ravix::setModeOrGiveUp(dongle, kWho) && attached)
        ravix::noteFailureSince(dongle, ravix::AttachFailure::Lost, started);
    return 0;
}

void Zorvek_SetMode(RavixDongle* dongle, int width, int height, int depthIndex) {
    static const char kWho[] = "Zorvek_SetMode";
    const uint8_t index = RAVIX_GetModeID(dongle, width, height, depthIndex);
    if (index == dongle->modeIndex) return;
    // Stored before the descriptor test, so the updates see the new index even when no kernel
    // device is open.
    dongle->modeIndex = index;
    if (dongle->kernelFd < 0) return;
    if (index == ravix::kNoMode) {
        xf86Msg(X_ERROR, "%s: found no proper mode\n", kWho);
        close(dongle->kernelFd);
        // Later calls then stop at the descriptor test instead of using a closed number.
        dongle->kernelFd = -1;
        return;
    }
    zv_command command = zvSetModeCommand(index);
    if (ioctl(dongle->kernelFd, 0, &command) < 0)
        xf86Msg(X_ERROR, "%s: ravix dongle set mode failed\n", kWho);
    else
        xf86Msg(X_ERROR, "%s: ravix dongle set mode done\n", kWho);
}

void Zorvek_Blank(RavixDongle* dongle) {
    static const char kWho[] = "Zorvek_Blank";
    if (dongle->kernelFd < 0) return;
    zv_command command{};
    command.cmd = RVCMD_BLANK;
    if (ioctl(dongle->kernelFd, 0, &command) < 0)
        xf86Msg(X_ERROR, "%s: ravix dongle blank failed\n", kWho);
    else
        xf86Msg(X_ERROR, "%s: ravix dongle blank done\n", kWho);
}

// Sharing one axis is enough: [0, 10) x [0, 10) and [5, 15) x [100, 110) overlap on x only, and
// the result is true although they do not touch.
Bool Check_Intersection(int ax1, int ax2, int ay1, int ay2, int bx1, int bx2, int by1, int by2) {
    return ravix::axisOverlap(ax1, ax2, bx1, bx2) || ravix::axisOverlap(ay1, ay2, by1, by2);
}

}  // extern "C"
