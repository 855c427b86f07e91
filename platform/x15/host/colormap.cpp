// SPDX-License-Identifier: MIT
// Colormaps: each screen's default TrueColor colormap as a resource, the
// screen's colormap members, and colour allocation that leaves the map alone.
#include "state.h"

namespace x15host {
namespace {

int heldColors = 0;

// The nearest value of a 16-bit colour component in a channel of the mask,
// and the 16-bit colour that value shows.
unsigned long channel(unsigned long mask, CARD16* component) {
    const int shift = lowestSetBit(mask);
    const unsigned long max = mask >> shift;
    if (!max) return 0;
    const unsigned long v = (*component * max + 32767) / 65535;
    *component = static_cast<CARD16>(v * 65535 / max);
    return v << shift;
}

unsigned long trueColorPixel(const VisualRec& v, xColorItem* item) {
    return channel(v.redMask, &item->red) | channel(v.greenMask, &item->green) | channel(v.blueMask, &item->blue);
}

void hostInstallColormap(ColormapPtr pmap) { screenState(pmap->pScreen).installedColormap = pmap->mid; }

// TrueColor maps are fixed: there is nothing to store.
void hostStoreColors(ColormapPtr, int, xColorItem*) {}

int hostListInstalledColormaps(ScreenPtr pScreen, XID* pmaps) {
    const XID id = screenState(pScreen).installedColormap;
    if (!id) return 0;
    pmaps[0] = id;
    return 1;
}

}  // namespace

void setupColormaps(ScreenState& s) {
    ScreenRec& r = s.screen;
    ColormapRec& c = s.colormap;
    c.pVisual = &s.visual;
    c.c_class = TrueColor;
    c.mid = 0x200 + static_cast<XID>(r.myNum);
    c.pScreen = &r;
    r.defColormap = c.mid;
    addResource(c.mid, RT_COLORMAP, &c);
    r.InstallColormap = hostInstallColormap;
    r.StoreColors = hostStoreColors;
    r.ListInstalledColormaps = hostListInstalledColormaps;
    r.InstallColormap(&c);
}

ColormapPtr defaultColormap(int index) { return &screenState(index).colormap; }
int fakeColorsHeld() { return heldColors; }

uint32_t pixelFor(uint16_t red, uint16_t green, uint16_t blue, int index) {
    xColorItem item{};
    item.red = red;
    item.green = green;
    item.blue = blue;
    return static_cast<uint32_t>(trueColorPixel(screenState(index).visual, &item));
}

}  // namespace x15host

// The colour is rounded to the nearest one the visual shows; item gets that
// pixel and that colour.
extern "C" void FakeAllocColor(ColormapPtr pmap, xColorItem* item) {
    if (!pmap || !pmap->pVisual) {
        xf86Msg(X_ERROR, "host: FakeAllocColor without a colormap\n");
        item->pixel = 0;
        return;
    }
    item->pixel = static_cast<CARD32>(x15host::trueColorPixel(*pmap->pVisual, item));
    ++x15host::heldColors;
}

extern "C" void FakeFreeColor(ColormapPtr pmap, Pixel) {
    if (pmap) --x15host::heldColors;
}
