// SPDX-License-Identifier: MIT
// Xv video shown through the screen's primary overlay adaptor goes to the
// dongle's overlay as well: the adaptor's driver PutImage is wrapped, and
// clients see only that adaptor, offering only YUY2 images.
#pragma once
#include <stdint.h>

#include "xsrv.h"

struct RavixDongle;

// The primary adaptor as it was before the hand-off.
struct RavixExtXvRec {
    XvImagePtr images;  // its image list as found
    int32_t count;      // the list's number of entries
    PutImageFuncPtr PutImage;
    StopVideoFuncPtr StopVideo;
};
static_assert(sizeof(void*) != 4 || sizeof(RavixExtXvRec) == 16, "16 bytes on the 32-bit server");

extern "C" {
extern RavixExtXvRec gRavixExtXv;

// Picks the primary overlay adaptor (the first that takes a colour key of
// 0), narrows the screen's adaptors and the adaptor's images, and wraps the
// adaptor's driver PutImage and StopVideo. Installed once; never removed.
void InitXV(RavixDongle* dongle, ScreenPtr screen);

// The driver's PutImage, then the dongle's; Success whatever either said.
int ravixCloneXvPutImage(ScrnInfoPtr pScrn, short src_x, short src_y, short drw_x, short drw_y, short src_w,
                         short src_h, short drw_w, short drw_h, int image, unsigned char* buf, short width,
                         short height, Bool sync, RegionPtr clipBoxes, pointer data, DrawablePtr pDraw);
// The driver's StopVideo; the dongle is not told.
void ravixCloneXvStopVideo(ScrnInfoPtr pScrn, pointer data, Bool exit);
}

namespace ravix {
// Gives the screen's Xv layer back its adaptor list, the primary adaptor's
// image list and driver functions, as the screen closes. The Xv layer frees
// the adaptor list it made and every listed adaptor's images when its own
// close runs: with the narrowed list it would free a pointer into the middle
// of its array (the primary adaptor need not be the first) and never its
// other adaptors or the image list it made. Nothing when there was no
// hand-off on this screen.
void undoXvHandOff(ScreenPtr screen);
}  // namespace ravix
