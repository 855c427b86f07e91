// SPDX-License-Identifier: MIT
// Xv video onto the dongle: each picture the primary overlay adaptor shows
// is sent to the dongle's double-buffered overlay, scaled into the same
// window and keyed with the adaptor's colour key. A window partly off the
// dongle's mode shows its visible part; one wholly off it switches the
// overlay off, so no old window stays.
#include <algorithm>

#include "dongle/RavixDongle.h"
#include "dongle/ravix_link.h"
#include "dongle/ravix_sender.h"
#include "dongle/zv_ioctl.h"
#include "log/RepeatingLine.h"
#include "xsrv.h"

namespace {

constexpr int kOverlayYuy2 = 4;
constexpr int kOverlayRgb16 = 3;

// Scale factors are source / window x 16384; the overlay shrinks a picture
// by at most about 1.505 and cannot enlarge one beyond 16 bits of factor.
constexpr uint32_t kScaleOne = 16384;
constexpr uint32_t kMaxScaleField = 0xFFFF;
constexpr uint32_t kMaxShrink = 24664;

// Both overlay formats have two bytes a pixel; a YUY2 pair of pixels shares
// its colour, so a cropped YUY2 picture starts and ends on a pair.
constexpr int kOverlayBytesPerPixel = 2;

int overlayFormat(int image) {
    switch (image) {
        case FOURCC_YUY2: return kOverlayYuy2;
        case FOURCC_RV16: return kOverlayRgb16;
        default: return 0;
    }
}

// The part of the video window that lies on the dongle's mode, and the
// part of the picture the overlay scales into it: the window's pixel i
// shows picture pixel i x picture size / window size on each axis.
struct OverlayWindow {
    bool whole;       // the window lies wholly on the mode
    int x, y, w, h;   // the visible window on the dongle
    int srcX, srcY;   // first picture pixel shown
    int srcW, srcH;   // picture pixels shown
    size_t srcBytes;  // of the cropped picture
};

// One axis: the window [pos, pos + size) on [0, limit), the picture of
// length source pixels; step is 2 for YUY2 columns, 1 otherwise.
struct AxisPart {
    int pos, size, src, srcSize;
};
AxisPart visibleOnAxis(int pos, int size, int limit, int source, int step) {
    const int first = std::max(pos, 0), end = std::min(pos + size, limit);
    if (first >= end) return AxisPart{first, 0, 0, 0};
    const long long from = (long long)(first - pos) * source / size;
    const long long to = ((long long)(end - pos) * source + size - 1) / size;
    const int src = int(from / step * step);
    const int srcEnd = std::min(source, int((to + step - 1) / step * step));
    return AxisPart{first, end - first, src, srcEnd - src};
}

OverlayWindow visiblePart(const RavixDongle* dongle, int x, int y, int w, int h, int width, int height, int format) {
    const int modeW = dongle->dstWidth, modeH = dongle->dstHeight;
    if (x >= 0 && y >= 0 && x + w <= modeW && y + h <= modeH)
        return OverlayWindow{true, x, y, w, h, 0, 0, width, height, 0};  // the picture goes as it is
    const AxisPart cols = visibleOnAxis(x, w, modeW, width, format == kOverlayYuy2 ? 2 : 1);
    const AxisPart rows = visibleOnAxis(y, h, modeH, height, 1);
    return OverlayWindow{false,        cols.pos,
                         rows.pos,     cols.size,
                         rows.size,    cols.src,
                         rows.src,     cols.srcSize,
                         rows.srcSize, size_t(cols.srcSize) * size_t(rows.srcSize) * kOverlayBytesPerPixel};
}

size_t pictureBytes(int width, int height) { return size_t(width) * size_t(height) * kOverlayBytesPerPixel; }

// Whether the overlay shows a window: switching it off once is enough.
bool overlayShown = false;

// The shown part of a packed picture of width pixels a line, packed.
void cropSource(uint8_t* out, const uint8_t* picture, int width, const OverlayWindow& o) {
    const size_t lineBytes = size_t(o.srcW) * kOverlayBytesPerPixel;
    const size_t stride = size_t(width) * kOverlayBytesPerPixel;
    const uint8_t* first = picture + size_t(o.srcY) * stride + size_t(o.srcX) * kOverlayBytesPerPixel;
    ravix::stageRows(out, first, stride, lineBytes, o.srcH);
}

}  // namespace

extern "C" int PutImage(RavixDongle* dongle, ScrnInfoPtr pScrn, short, short, short drw_x, short drw_y, short, short,
                        short drw_w, short drw_h, int image, unsigned char* buf, short width, short height, Bool,
                        RegionPtr, pointer, DrawablePtr) {
    static const char kWho[] = "PutImage";
    XvAdaptorPtr adaptor = dongle->xvAdaptor;
    const auto* driver = static_cast<XvAdaptorRecPrivatePtr>(adaptor->devPriv.ptr);
    const auto* port = static_cast<XvPortRecPrivatePtr>(adaptor->pPorts[0].devPriv.ptr);
    INT32 key = 0;
    if (driver->GetPortAttribute(pScrn, MakeAtom("XV_COLORKEY", 11, TRUE), &key, port->DevPriv.ptr) != Success) {
        RAVIX_LOG_REPEATING("KVQ: %s: ASSERTION: GetPortAttribute\n", kWho);
        return Success;
    }
    if (key != dongle->colorKey) RAVIX_LOG_REPEATING("%s: colorkey modified to %x\n", kWho, unsigned(key));
    dongle->colorKey = key;

    const int format = overlayFormat(image);
    if (!format) {
        RAVIX_LOG_REPEATING("%s: no supported video format\n", kWho);
        return BadMatch;
    }

    if (drw_w == 0 || drw_h == 0) {
        RAVIX_LOG_REPEATING("KVQ: %s: ASSERTION: scaling factor overflow\n", kWho);
        return Success;
    }
    const uint32_t scaleX = uint32_t(width * int(kScaleOne)) / uint32_t(int(drw_w));
    const uint32_t scaleY = uint32_t(height * int(kScaleOne)) / uint32_t(int(drw_h));
    if (scaleX > kMaxScaleField || scaleY > kMaxScaleField) {
        RAVIX_LOG_REPEATING("KVQ: %s: ASSERTION: scaling factor overflow\n", kWho);
        return Success;
    }
    if (scaleX > kMaxShrink || scaleY > kMaxShrink || scaleX == 0 || scaleY == 0) return Success;

    const OverlayWindow shown = visiblePart(dongle, drw_x + ravix::offsetX(dongle), drw_y + ravix::offsetY(dongle),
                                            drw_w, drw_h, width, height, format);
    const bool visible = shown.w > 0 && shown.h > 0 && shown.srcW > 0 && shown.srcH > 0;
    zv_command command;
    if (shown.whole) {
        command = zvOverlayCommand(shown.x, shown.y, drw_w, drw_h, format, width, height, buf, dongle->colorKey,
                                   int(scaleX), int(scaleY));
    } else if (visible && shown.srcBytes <= sizeof stageBuffer) {
        cropSource(stageBuffer, buf, width, shown);
        command = zvOverlayCommand(shown.x, shown.y, shown.w, shown.h, format, shown.srcW, shown.srcH, stageBuffer,
                                   dongle->colorKey, int(scaleX), int(scaleY));
    } else {
        if (!overlayShown) return Success;
        command = zvOverlayCommand(0, 0, 0, 0, RVCMD_OVERLAY_OFF, 0, 0, nullptr, 0, 0, 0);
    }
    const bool shownBefore = overlayShown;
    overlayShown = command.word5 != RVCMD_OVERLAY_OFF;
    // Pictures do not wait for a re-attach; while the handle is closed they
    // are not handed to the driver, whose transfers would all be refused.
    const bool attached = !dongle->unavailable;
    const uint32_t started = GetTimeInMillis();
    if (ravix::sendsFromThread(dongle)) {
        // The sender thread shows it; a picture that finds the one before
        // still on its way waits, and a later one takes its place.
        const size_t bytes = !command.data ? 0 : shown.whole ? pictureBytes(width, height) : shown.srcBytes;
        // A dropped picture changed nothing: the overlay is as it was.
        if (!attached)
            RAVIX_LOG_REPEATING("%s: xv ioctl error\n", kWho);
        else if (!ravix::submitOverlay(dongle, command, bytes))
            overlayShown = shownBefore;
        return Success;
    }
    if (!ravix::handleOpen(dongle) || zv_ioctl(dongle->handle, 0, &command) != 0) {
        RAVIX_LOG_REPEATING("%s: xv ioctl error\n", kWho);
        dongle->unavailable = 1;
        ravix::closeHandle(dongle);
        if (attached) ravix::noteFailureSince(dongle, ravix::AttachFailure::Lost, started);
    }
    return Success;
}
