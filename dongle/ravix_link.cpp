// SPDX-License-Identifier: MIT
#include "dongle/ravix_link.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "dongle/DesktopAccess.h"
#include "dongle/ravix_geometry.h"
#include "dongle/ravix_mode_choice.h"
#include "dongle/ravix_sender.h"
#include "dongle/zv_driver.h"
#include "dongle/zv_ioctl.h"
#include "log/LineHandOff.h"
#include "log/RepeatingLine.h"
#include "xsrv.h"

namespace ravix {

// Moves rectangles of the frame copy to the dongle and shuts the link down when a mode or transfer
// fails. sendRect clips a rectangle to the mode, packs it through stageRows and hands each band to
// zv_ioctl, relying on the bytesPerPixel that takeFrame stored. loseDongle and giveUpAfterSetMode
// both mark the dongle unavailable and close its handle, but only loseDongle also notes the
// failure for the back-off.
void closeHandle(RavixDongle* dongle) {
    if (!handleOpen(dongle)) return;
    usb_close(dongle->handle->usb->udev);
    // With udev null, handleOpen is false, so a second close does nothing and findAndClaim does
    // not close this handle again.
    dongle->handle->usb->udev = nullptr;
}

bool handleOpen(const RavixDongle* dongle) {
    const zv_handle* handle = dongle->handle;
    return handle && handle->usb && handle->usb->udev;
}

void loseDongle(RavixDongle* dongle, const char* who, uint32_t startedAt) {
    giveUpHandle(dongle, who);
    dongle->unavailable = 1;
    noteFailureSince(dongle, AttachFailure::Lost, startedAt);
}

void giveUpHandle(RavixDongle* dongle, const char* who) {
    ravix::logLine("KVQ: %s: ioctl failed\n", who);
    closeHandle(dongle);
    ravix::logLine("%s: driver becomes not available now\n", who);
}

void noteFailureSince(RavixDongle* dongle, AttachFailure reason, uint32_t startedAt) {
    noteFailure(dongle->backoff, reason, startedAt, GetTimeInMillis());
}

// Reads the device record, which closeHandle leaves in place, so the answer survives closing the
// link.
bool modeUnsettable(const RavixDongle* dongle) {
    const zv_handle* handle = dongle->handle;
    return handle && handle->device && handle->device->mode_set_status == ZV_MODE_SET_IMPOSSIBLE;
}

bool sendSetMode(RavixDongle* dongle) { return sendSetMode(dongle, dongle->modeIndex); }

bool sendSetMode(RavixDongle* dongle, uint8_t modeIndex) {
    zv_command command = zvSetModeCommand(modeIndex);
    return zv_ioctl(dongle->handle, 0, &command) == 0;
}

namespace {

void releaseAfterSetMode(RavixDongle* dongle, uint8_t modeIndex, const char* who) {
    if (modeUnsettable(dongle))
        ravix::logLine("%s: mode index %d cannot be set, nothing is sent until the resolution changes\n", who,
                       modeIndex);
    closeHandle(dongle);
}

}  // namespace

bool setModeOrGiveUp(RavixDongle* dongle, const char* who) {
    if (setModeAndSay(dongle, dongle->modeIndex, who)) return true;
    dongle->unavailable = 1;
    return false;
}

bool setModeAndSay(RavixDongle* dongle, uint8_t modeIndex, const char* who) {
    if (!sendSetMode(dongle, modeIndex)) {
        ravix::logLine("%s: ravix dongle set mode failed\n", who);
        releaseAfterSetMode(dongle, modeIndex, who);
        return false;
    }
    ravix::logLine("%s: ravix dongle set mode done\n", who);
    return true;
}

AttachFailure attachAndSetMode(RavixDongle* dongle, uint8_t modeIndex) {
    static const char kWho[] = "RAVIX_Reopen";
    // The dongle was given up because its mode can never be set; finding
    // and claiming it again on every update would fail the same way.
    if (modeUnsettable(dongle)) return AttachFailure::ModeNotSet;
    if (!zv_re_dongle(dongle->handle)) {
        RAVIX_LOG_REPEATING("KVQ: %s: zv_re_dongle failed\n", kWho);
        return AttachFailure::NotFound;
    }
    if (!sendSetMode(dongle, modeIndex)) {
        ravix::logLine("KVQ: %s: zv_ioctl: RVCMD_SETMODE failed\n", kWho);
        releaseAfterSetMode(dongle, modeIndex, kWho);
        return AttachFailure::ModeNotSet;
    }
    return AttachFailure::NoFailure;
}

int desktopBytesPerPixel(const XserverDesktop* desktop) { return desktopFrame(desktop).format->bitsPerPixel / 8; }

void takeFrame(RavixDongle* dongle, const XserverDesktop* desktop) {
    const FullFramePixelBuffer& frame = desktopFrame(desktop);
    dongle->frame = frame.data;
    dongle->bytesPerPixel = desktopBytesPerPixel(desktop);
    dongle->stride = dongle->bytesPerPixel * frame.width;
}

void closeDongle(RavixDongle* dongle) {
    zv_handle* handle = dongle->handle;
    const bool open = handle && handle->usb && handle->usb->udev;
    zv_close(handle);
    // zv_close frees the records only while the dongle is open; those of a
    // dongle never found or lost go too, so no server generation leaks them.
    if (!open) zv::releaseRecords(handle);
    dongle->handle = nullptr;
}

void stageRows(uint8_t* dst, const uint8_t* src, size_t srcStride, size_t rowBytes, int rows) {
    // A negative count cast to size_t below would become a huge copy.
    if (rows <= 0) return;
    // Rows as wide as the frame copy lie back to back already: one copy.
    if (srcStride == rowBytes) {
        std::memcpy(dst, src, rowBytes * size_t(rows));
        return;
    }
    for (int row = 0; row < rows; ++row) std::memcpy(dst + row * rowBytes, src + row * srcStride, rowBytes);
}

int offsetX(const RavixDongle* dongle) { return centringOffset(dongle->dstWidth, dongle->srcWidth); }
int offsetY(const RavixDongle* dongle) { return centringOffset(dongle->dstHeight, dongle->srcHeight); }

int sendRect(RavixDongle* dongle, const uint8_t* src, size_t srcStride, int x, int y, int w, int h, uint8_t* staging,
             size_t capacity, const char* who) {
    // Only what lies on the mode's frame goes out: a picture taller or wider
    // than the mode (centred with a negative offset) or drawn past the mode
    // (a cursor below it on a larger desktop) would otherwise address pixels
    // before the frame or in the overlay buffers behind it.
    const int left = x + offsetX(dongle), top = y + offsetY(dongle);
    const int x1 = std::max(left, 0), y1 = std::max(top, 0);
    const int x2 = std::min(left + w, int(dongle->dstWidth)), y2 = std::min(top + h, int(dongle->dstHeight));
    if (x1 >= x2 || y1 >= y2) return 0;
    src += size_t(y1 - top) * srcStride + size_t(x1 - left) * size_t(dongle->bytesPerPixel);
    w = x2 - x1;
    h = y2 - y1;

    const size_t rowBytes = size_t(w) * size_t(dongle->bytesPerPixel);
    const int band = linesPerBand(capacity, rowBytes);
    if (band < 1) return -1;
    const bool deferred = sendsFromThread(dongle);
    std::optional<StagedUpdate> update;
    if (deferred) update.emplace(dongle);
    for (int row = 0; row < h; row += band) {
        const int lines = std::min(band, h - row);
        uint8_t* to = deferred ? stagingSpace(dongle, rowBytes * size_t(lines)) : staging;
        if (!to) return 0;
        stageRows(to, src + size_t(row) * srcStride, srcStride, rowBytes, lines);
        zv_command command = zvTransferCommand(x1, y1 + row, w, lines, to);
        if (deferred)
            stageTransfer(dongle, command, who);
        else if (const int rc = zv_ioctl(dongle->handle, 0, &command))
            return rc;
    }
    return 0;
}

}  // namespace ravix
