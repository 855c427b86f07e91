// SPDX-License-Identifier: MIT
// Handing the primary Xv overlay adaptor's pictures to the dongle.
#include "hooks/XvHandOff.h"

#include <algorithm>
#include <cstring>

#include "dongle/RavixDongle.h"

namespace {

const char kInitXV[] = "InitXV";

// What the hand-off changed in the screen's Xv records, given back when the
// screen closes.
struct HandOff {
    XvScreenPtr xv;
    XvAdaptorPtr adaptors;  // the screen's adaptor list as found
    int count;
    XvAdaptorPtr primary;
};
HandOff handOff;
// Room for two image records; more YUY2 records get room for all of them.
constexpr unsigned long kImageListBytes = 256;

XvAdaptorRecPrivatePtr driverOf(XvAdaptorPtr adaptor) {
    return static_cast<XvAdaptorRecPrivatePtr>(adaptor->devPriv.ptr);
}

// The driver's own data of the adaptor's first port.
pointer firstPortData(XvAdaptorPtr adaptor) {
    return static_cast<XvPortRecPrivatePtr>(adaptor->pPorts[0].devPriv.ptr)->DevPriv.ptr;
}

// The overlay adaptor is the one whose driver takes a colour key: the first
// that accepts the key 0 is the primary one, and now keys with 0. An
// adaptor without ports or without the attribute call cannot be asked.
XvAdaptorPtr choosePrimary(ScrnInfoPtr scrn, XvScreenPtr xv) {
    const Atom colorKey = MakeAtom("XV_COLORKEY", 11, TRUE);
    for (int i = 0; i < xv->nAdaptors; ++i) {
        XvAdaptorPtr adaptor = &xv->pAdaptors[i];
        XvAdaptorRecPrivatePtr driver = driverOf(adaptor);
        if (adaptor->nPorts < 1 || !driver || !driver->SetPortAttribute) continue;
        if (driver->SetPortAttribute(scrn, colorKey, 0, firstPortData(adaptor)) == Success) return adaptor;
    }
    return nullptr;
}

// Keeps only the adaptor's YUY2 images, copied whole into a new list.
void keepYuy2Images(XvAdaptorPtr adaptor) {
    const XvImagePtr images = adaptor->pImages;
    const int yuy2 = static_cast<int>(std::count_if(images, images + std::max(adaptor->nImages, 0),
                                                    [](const XvImageRec& i) { return i.id == FOURCC_YUY2; }));
    auto* list = static_cast<XvImagePtr>(
        Xcalloc(std::max(kImageListBytes, static_cast<unsigned long>(yuy2) * sizeof(XvImageRec))));
    int copied = 0;
    for (int i = 0; list && i < adaptor->nImages; ++i)
        if (images[i].id == FOURCC_YUY2) std::memcpy(&list[copied++], &images[i], sizeof(XvImageRec));
    if (copied > 0) {
        adaptor->pImages = list;
        adaptor->nImages = copied;
        return;
    }
    xf86Msg(X_ERROR, "%s: no available format for the primary xv images\n", kInitXV);
    Xfree(list);
}

}  // namespace

extern "C" {

RavixExtXvRec gRavixExtXv;

void InitXV(RavixDongle* dongle, ScreenPtr screen) {
    ScrnInfoPtr scrn = xf86Screens[screen->myNum];
    auto* xv = static_cast<XvScreenPtr>(dixLookupPrivate(&screen->devPrivates, XvGetScreenKey()));
    if (!xv) {
        xf86Msg(X_ERROR, "%s: no primary xv adpator existed\n", kInitXV);
        return;
    }
    xf86Msg(X_ERROR, "%s: %d adaptor(s) for primary XVIDEO\n", kInitXV, xv->nAdaptors);
    XvAdaptorPtr primary = choosePrimary(scrn, xv);
    if (!primary) {
        xf86Msg(X_ERROR, "%s: no primary xv overlay adpator existed\n", kInitXV);
        return;
    }
    xf86Msg(X_ERROR, "%s: primary xv overlay adaptor name: %s\n", kInitXV, primary->name);
    xf86Msg(X_ERROR, "%s: primary colorkey: %x\n", kInitXV, 0u);
    dongle->colorKey = 0;
    dongle->xvAdaptor = primary;

    XvAdaptorRecPrivatePtr driver = driverOf(primary);
    gRavixExtXv.images = primary->pImages;
    gRavixExtXv.count = primary->nImages;
    gRavixExtXv.PutImage = driver->PutImage;
    gRavixExtXv.StopVideo = driver->StopVideo;
    keepYuy2Images(primary);

    driver->PutImage = ravixCloneXvPutImage;
    driver->StopVideo = ravixCloneXvStopVideo;
    handOff = HandOff{xv, xv->pAdaptors, xv->nAdaptors, primary};
    xv->pAdaptors = primary;
    xv->nAdaptors = 1;
}

int ravixCloneXvPutImage(ScrnInfoPtr pScrn, short src_x, short src_y, short drw_x, short drw_y, short src_w,
                         short src_h, short drw_w, short drw_h, int image, unsigned char* buf, short width,
                         short height, Bool sync, RegionPtr clipBoxes, pointer data, DrawablePtr pDraw) {
    gRavixExtXv.PutImage(pScrn, src_x, src_y, drw_x, drw_y, src_w, src_h, drw_w, drw_h, image, buf, width, height, sync,
                         clipBoxes, data, pDraw);
    RavixDongle* dongle = &ravixCloneDongle;
    dongle->PutImage(dongle, pScrn, src_x, src_y, drw_x, drw_y, src_w, src_h, drw_w, drw_h, image, buf, width, height,
                     sync, clipBoxes, data, pDraw);
    return Success;
}

void ravixCloneXvStopVideo(ScrnInfoPtr pScrn, pointer data, Bool exit) { gRavixExtXv.StopVideo(pScrn, data, exit); }

}  // extern "C"

namespace ravix {

void undoXvHandOff(ScreenPtr screen) {
    if (!handOff.xv || dixLookupPrivate(&screen->devPrivates, XvGetScreenKey()) != handOff.xv) return;
    XvAdaptorPtr primary = handOff.primary;
    if (primary->pImages != gRavixExtXv.images) Xfree(primary->pImages);
    primary->pImages = gRavixExtXv.images;
    primary->nImages = gRavixExtXv.count;
    XvAdaptorRecPrivatePtr driver = driverOf(primary);
    driver->PutImage = gRavixExtXv.PutImage;
    driver->StopVideo = gRavixExtXv.StopVideo;
    handOff.xv->pAdaptors = handOff.adaptors;
    handOff.xv->nAdaptors = handOff.count;
    handOff = HandOff{};
}

}  // namespace ravix
