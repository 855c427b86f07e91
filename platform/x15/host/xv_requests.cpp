// SPDX-License-Identifier: MIT
// Xv requests of the host API, as the Xv layers run them: through the
// screen's current adaptor list to the driver functions in each adaptor's
// private record, with the driver's own port data.
#include "scoped_region.h"
#include "state.h"
#include "x15host/xv.h"

namespace x15host {
namespace {

// Runs Xv requests by resolving an adaptor and port number to the driver's function table and port
// data, then calling the driver directly. The path goes from the screen's private to the Xv
// record, the adaptor, its private and the port's private. find() does this for the four requests
// and reports failure in Target::error, which callers check before touching the other fields.
// Whatever the driver returns is passed on, except for StopVideo, which has no result.
XvScreenPtr xvScreenOf(ScreenPtr pScreen) {
    if (!pScreen) return nullptr;
    return static_cast<XvScreenPtr>(dixLookupPrivate(&pScreen->devPrivates, XvGetScreenKey()));
}

// An index out of range becomes null, which find() then answers with BadRequest.
ScreenPtr screenAt(int index) {
    return index >= 0 && index < screenInfo.numScreens ? screenInfo.screens[index] : nullptr;
}

// The adaptor's and the port's private records, or an error.
struct Target {
    int error = Success;
    XvAdaptorPtr adaptor = nullptr;
    XvAdaptorRecPrivatePtr driver = nullptr;
    pointer portData = nullptr;
    ScrnInfoPtr scrn = nullptr;
};

// On an error the pointers in the result stay null. BadRequest means that there is no screen or no
// Xv record on it; BadValue means a bad adaptor or port number, or an adaptor without a private
// record.
Target find(ScreenPtr pScreen, int adaptor, int port) {
    Target t;
    XvScreenPtr xv = xvScreenOf(pScreen);
    if (!xv) {
        t.error = BadRequest;
        return t;
    }
    // The order matters: the adaptor number is checked before it indexes pAdaptors for the port
    // count and the private.
    if (adaptor < 0 || adaptor >= xv->nAdaptors || port < 0 || port >= xv->pAdaptors[adaptor].nPorts ||
        !xv->pAdaptors[adaptor].devPriv.ptr) {
        t.error = BadValue;
        return t;
    }
    t.adaptor = &xv->pAdaptors[adaptor];
    t.driver = static_cast<XvAdaptorRecPrivatePtr>(t.adaptor->devPriv.ptr);
    auto* pp = static_cast<XvPortRecPrivatePtr>(t.adaptor->pPorts[port].devPriv.ptr);
    t.portData = pp ? pp->DevPriv.ptr : nullptr;
    t.scrn = xf86Screens[pScreen->myNum];
    return t;
}

bool listsImage(XvAdaptorPtr a, int id) {
    for (int i = 0; i < a->nImages; ++i)
        if (a->pImages[i].id == id) return true;
    return false;
}

}  // namespace

size_t xvImageSize(int image, int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    const size_t w = size_t(width), h = size_t(height);
    // Planar images hold a full luma plane and two chroma planes halved each way, rounded up for
    // odd sizes: 5 x 3 takes 15 + 2 * 3 * 2 = 27 bytes. Other formats count two bytes per pixel,
    // here 30.
    if (image == FOURCC_YV12 || image == FOURCC_I420) return w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
    return w * h * 2;
}

int xvPutImage(DrawablePtr d, const XvPutImageArgs& a) {
    if (!d) return BadDrawable;
    Target t = find(d->pScreen, a.adaptor, a.port);
    if (t.error) return t.error;
    // The drawable type must be tested before the cast to WindowPtr below, because only a window
    // has a clipList.
    if (d->type != DRAWABLE_WINDOW || t.adaptor->pScreen != d->pScreen || !listsImage(t.adaptor, a.image))
        return BadMatch;
    // The destination on the screen, and the part of it the window shows.
    const long x = long(d->x) + a.drwX, y = long(d->y) + a.drwY;
    // The far corner is computed in long and then clamped: a window at 100 with drwX 10 and drwW
    // 50 gives a box from 110 to 160, and a sum beyond 16 bits stops at the limit.
    ScopedRegion clip(BoxRec{clamp16(x), clamp16(y), clamp16(x + a.drwW), clamp16(y + a.drwH)});
    // The intersection can be empty for a hidden window; the driver is called all the same and
    // receives the empty region.
    miIntersect(clip, clip, &reinterpret_cast<WindowPtr>(d)->clipList);
    return t.driver->PutImage(t.scrn, clamp16(a.srcX), clamp16(a.srcY), clamp16(x), clamp16(y), clamp16(a.srcW),
                              clamp16(a.srcH), clamp16(a.drwW), clamp16(a.drwH), a.image,
                              const_cast<unsigned char*>(a.buf), clamp16(a.width), clamp16(a.height),
                              a.sync ? TRUE : FALSE, clip, t.portData, d);
}

int xvStopVideo(int adaptor, int port, bool exit, int screen) {
    Target t = find(screenAt(screen), adaptor, port);
    if (t.error) return t.error;
    t.driver->StopVideo(t.scrn, t.portData, exit ? TRUE : FALSE);
    return Success;
}

int xvSetPortAttribute(int adaptor, int port, const std::string& attribute, INT32 value, int screen) {
    Target t = find(screenAt(screen), adaptor, port);
    if (t.error) return t.error;
    // TRUE creates the atom if the name is new, so an unknown attribute still reaches the driver,
    // and the driver decides whether to refuse it.
    const Atom atom = MakeAtom(attribute.c_str(), static_cast<unsigned>(attribute.size()), TRUE);
    return t.driver->SetPortAttribute(t.scrn, atom, value, t.portData);
}

int xvGetPortAttribute(int adaptor, int port, const std::string& attribute, INT32* value, int screen) {
    Target t = find(screenAt(screen), adaptor, port);
    if (t.error) return t.error;
    const Atom atom = MakeAtom(attribute.c_str(), static_cast<unsigned>(attribute.size()), TRUE);
    // The driver gets a local to write to, so the caller may pass a null value pointer. If the
    // driver refuses without writing, the caller's value becomes 0.
    INT32 v = 0;
    const int rc = t.driver->GetPortAttribute(t.scrn, atom, &v, t.portData);
    if (value) *value = v;
    return rc;
}

}  // namespace x15host
