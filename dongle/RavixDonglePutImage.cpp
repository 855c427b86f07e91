// SPDX-License-Identifier: MIT
// Xv video onto the dongle: each picture the primary overlay adaptor shows
// is sent whole to the dongle's double-buffered overlay, scaled into the
// same window and keyed with the adaptor's colour key.
#include "dongle/RavixDongle.h"
#include "dongle/ravix_link.h"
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

int overlayFormat(int image) {
    switch (image) {
        case FOURCC_YUY2: return kOverlayYuy2;
        case FOURCC_RV16: return kOverlayRgb16;
        default: return 0;
    }
}

}  // namespace

extern "C" int PutImage(RavixDongle* dongle, ScrnInfoPtr pScrn, short, short, short drw_x, short drw_y, short,
                        short, short drw_w, short drw_h, int image, unsigned char* buf, short width, short height,
                        Bool, RegionPtr, pointer, DrawablePtr) {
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

    // A window that does not lie wholly on the dongle's picture (dragged past an edge of the
    // screen, or anywhere outside it) is not shown: its picture would go to an address the
    // transfer header's three bytes cannot hold, and wrap onto the desktop.
    const int x = drw_x + ravix::offsetX(dongle), y = drw_y + ravix::offsetY(dongle);
    if (x < 0 || y < 0 || x + drw_w > dongle->dstWidth || y + drw_h > dongle->dstHeight) return Success;

    zv_command command = zvOverlayCommand(x, y, drw_w, drw_h, format, width, height, buf, dongle->colorKey,
                                          int(scaleX), int(scaleY));
    // Pictures do not wait for a re-attach; while the handle is closed they
    // are not handed to the driver, whose transfers would all be refused.
    const bool attached = !dongle->unavailable;
    const uint32_t started = GetTimeInMillis();
    if (!ravix::handleOpen(dongle) || zv_ioctl(dongle->handle, 0, &command) != 0) {
        RAVIX_LOG_REPEATING("%s: xv ioctl error\n", kWho);
        dongle->unavailable = 1;
        ravix::closeHandle(dongle);
        if (attached) ravix::noteFailureSince(dongle, ravix::AttachFailure::Lost, started);
    }
    return Success;
}
