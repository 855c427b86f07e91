// SPDX-License-Identifier: MIT
#include "dongle/ravix_link.h"

#include <algorithm>
#include <cstring>

#include "dongle/DesktopAccess.h"
#include "dongle/ravix_geometry.h"
#include "dongle/ravix_mode_choice.h"
#include "dongle/zv_driver.h"
#include "dongle/zv_ioctl.h"
#include "xsrv.h"

namespace ravix {

void closeHandle(RavixDongle* dongle) {
    if (!handleOpen(dongle)) return;
    usb_close(dongle->handle->usb->udev);
    dongle->handle->usb->udev = nullptr;
}

bool handleOpen(const RavixDongle* dongle) {
    const zv_handle* handle = dongle->handle;
    return handle && handle->usb && handle->usb->udev;
}

void loseDongle(RavixDongle* dongle, const char* who, uint32_t startedAt) {
    xf86Msg(X_ERROR, "KVQ: %s: ioctl failed\n", who);
    dongle->unavailable = 1;
    closeHandle(dongle);
    xf86Msg(X_ERROR, "%s: driver becomes not available now\n", who);
    noteFailureSince(dongle, AttachFailure::Lost, startedAt);
}

void noteFailureSince(RavixDongle* dongle, AttachFailure reason, uint32_t startedAt) {
    noteFailure(dongle->backoff, reason, startedAt, GetTimeInMillis());
}

bool modeUnsettable(const RavixDongle* dongle) {
    const zv_handle* handle = dongle->handle;
    return handle && handle->device && handle->device->mode_set_status == ZV_MODE_SET_IMPOSSIBLE;
}

bool sendSetMode(RavixDongle* dongle) {
    zv_command command = zvSetModeCommand(dongle->modeIndex);
    return zv_ioctl(dongle->handle, 0, &command) == 0;
}

void giveUpAfterSetMode(RavixDongle* dongle, const char* who) {
    if (modeUnsettable(dongle))
        xf86Msg(X_ERROR, "%s: mode index %d cannot be set, nothing is sent until the resolution changes\n", who,
                dongle->modeIndex);
    dongle->unavailable = 1;
    closeHandle(dongle);
}

bool setModeOrGiveUp(RavixDongle* dongle, const char* who) {
    if (!sendSetMode(dongle)) {
        xf86Msg(X_ERROR, "%s: ravix dongle set mode failed\n", who);
        giveUpAfterSetMode(dongle, who);
        return false;
    }
    xf86Msg(X_ERROR, "%s: ravix dongle set mode done\n", who);
    return true;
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

int sendRect(RavixDongle* dongle, const uint8_t* src, size_t srcStride, int x, int y, int w, int h,
             uint8_t* staging, size_t capacity) {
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
    for (int row = 0; row < h; row += band) {
        const int lines = std::min(band, h - row);
        stageRows(staging, src + size_t(row) * srcStride, srcStride, rowBytes, lines);
        zv_command command = zvTransferCommand(x1, y1 + row, w, lines, staging);
        if (const int rc = zv_ioctl(dongle->handle, 0, &command)) return rc;
    }
    return 0;
}

}  // namespace ravix
