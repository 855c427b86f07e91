// SPDX-License-Identifier: MIT
// Screens: the server's pixmap format list, the one TrueColor visual of each
// screen, its framebuffer and the screen record with the members that belong
// to no other concern (CloseScreen, GetImage, block and wakeup members).
#include <algorithm>

#include "state.h"

extern "C" {
ScreenInfo screenInfo;
// One slot for each possible screen; closeScreens() sets a slot back to null when its screen goes.
static WindowPtr windowTableStorage[MAXSCREENS];
WindowPtr* WindowTable = windowTableStorage;
}

namespace x15host {
namespace {

// Every depth the server offers pixmaps in; a visual exists for the root depth only.
constexpr PixmapFormatRec kPixmapFormats[] = {
    {1, 1, 32}, {4, 8, 32}, {8, 8, 32}, {15, 16, 32}, {16, 16, 32}, {24, 32, 32}, {32, 32, 32},
};
// setupScreenInfo() copies the table into screenInfo.formats without a bounds check, so a longer
// table has to stop the build here.
static_assert(sizeof(kPixmapFormats) / sizeof(kPixmapFormats[0]) <= MAXFORMATS, "format list");

struct TrueColorLayout {
    int depth;
    unsigned long redMask, greenMask, blueMask;
    short bitsPerRGBValue;
};
constexpr TrueColorLayout kLayouts[] = {
    {8, 0xE0, 0x1C, 0x03, 3},               // 3-3-2
    {16, 0xF800, 0x07E0, 0x001F, 6},        // 5-6-5
    {24, 0xFF0000, 0x00FF00, 0x0000FF, 8},  // 8-8-8 in 32-bit pixels
};

const TrueColorLayout& layoutOf(int depth) {
    for (const TrueColorLayout& l : kLayouts)
        if (l.depth == depth) return l;
    // A depth without an entry gets the 8-8-8 masks, so the 24-bit row has to stay at index 2.
    return kLayouts[2];
}

// The server's own CloseScreen, last in every wrapper chain: the screen's
// framebuffer goes away with it.
Bool hostCloseScreen(int, ScreenPtr pScreen) {
    ScreenState& s = screenState(pScreen);
    // clear() alone keeps the vector's memory, so shrink_to_fit() asks for its release. Pointers
    // taken from framebuffer() are invalid from here on.
    s.fb.clear();
    s.fb.shrink_to_fit();
    return TRUE;
}

void hostBlockHandler(int screenNum, pointer, pointer, pointer) { ++screenState(screenNum).blockHandlerCalls; }

// Does nothing, but gives the screen's WakeupHandler member a function that can be called or
// wrapped.
void hostWakeupHandler(int, pointer, unsigned long, pointer) {}

void setupScreenInfo(int numScreens) {
    screenInfo.imageByteOrder = LSBFirst;
    screenInfo.bitmapScanlineUnit = 32;
    screenInfo.bitmapScanlinePad = 32;
    screenInfo.bitmapBitOrder = LSBFirst;
    // The count restarts at zero so that a second start refills the same entries instead of
    // writing past them.
    screenInfo.numPixmapFormats = 0;
    for (const PixmapFormatRec& f : kPixmapFormats) screenInfo.formats[screenInfo.numPixmapFormats++] = f;
    screenInfo.arraySize = MAXSCREENS;
    screenInfo.numScreens = numScreens;
}

}  // namespace

// Reads the list that setupScreenInfo() fills, so it gives 0 until the first screen is set up, and
// also for a depth not listed. Depth 24 gives 32 and depth 15 gives 16.
int bitsPerPixelOfDepth(int depth) {
    for (int i = 0; i < screenInfo.numPixmapFormats; ++i)
        if (screenInfo.formats[i].depth == depth) return screenInfo.formats[i].bitsPerPixel;
    return 0;
}

// Rounds a row up to whole 32-bit units, matching the scanline pad announced in screenInfo. Five
// pixels of 16 bits are 80 bits; (80 + 31) / 32 is 3 units, so 12 bytes.
int paddedRowBytes(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }

void setupScreen(ScreenState& s, int index) {
    const Config& c = config();
    if (index == 0) setupScreenInfo(c.numScreens);

    const TrueColorLayout& l = layoutOf(c.depth);
    VisualRec& v = s.visual;
    s.rootVisualId = 0x21 + static_cast<VisualID>(index);
    v.vid = s.rootVisualId;
    v.c_class = TrueColor;
    v.bitsPerRGBValue = l.bitsPerRGBValue;
    v.ColormapEntries = static_cast<short>(1 << l.bitsPerRGBValue);
    v.nplanes = static_cast<short>(c.depth);
    v.redMask = l.redMask;
    v.greenMask = l.greenMask;
    v.blueMask = l.blueMask;
    v.offsetRed = lowestSetBit(l.redMask);
    v.offsetGreen = lowestSetBit(l.greenMask);
    v.offsetBlue = lowestSetBit(l.blueMask);
    s.depths[0] = {static_cast<unsigned char>(c.depth), 1, &s.rootVisualId};
    s.depths[1] = {1, 0, nullptr};

    // The screen is as large as the virtual size in effect: the configured
    // one, grown to the current mode where it is smaller.
    const int width = std::max(c.virtualX, c.modeWidth);
    const int height = std::max(c.virtualY, c.modeHeight);
    s.bitsPerPixel = bitsPerPixelOfDepth(c.depth);
    s.stride = paddedRowBytes(width, s.bitsPerPixel);
    s.fb.assign(static_cast<size_t>(s.stride) * static_cast<size_t>(height), 0);

    ScreenRec& r = s.screen;
    r.myNum = index;
    r.id = 0;
    r.width = static_cast<short>(width);
    r.height = static_cast<short>(height);
    r.mmWidth = static_cast<short>(width * 254 / 960);  // 96 dots per inch
    r.mmHeight = static_cast<short>(height * 254 / 960);
    r.numDepths = 2;
    r.rootDepth = static_cast<unsigned char>(c.depth);
    r.allowedDepths = s.depths;
    r.rootVisual = s.rootVisualId;
    r.numVisuals = 1;
    r.visuals = &s.visual;
    r.minInstalledCmaps = r.maxInstalledCmaps = 1;
    r.blackPixel = 0;
    r.whitePixel = l.redMask | l.greenMask | l.blueMask;
    r.CloseScreen = hostCloseScreen;
    r.GetImage = hostGetImage;
    r.BlockHandler = hostBlockHandler;
    r.WakeupHandler = hostWakeupHandler;
    screenInfo.screens[index] = &s.screen;
}

// Takes the screens down from the last to the first, so that at each step the screens left are
// exactly those below numScreens.
void closeScreens() {
    State& st = state();
    for (int i = static_cast<int>(st.screens.size()) - 1; i >= 0; --i) {
        ScreenState& s = *st.screens[static_cast<size_t>(i)];
        ScreenRec& r = s.screen;
        // Runs while the privates still exist, because wrappers in the chain may need theirs to
        // unwrap and clean up.
        if (r.CloseScreen) r.CloseScreen(i, &r);
        dixFreePrivates(r.devPrivates);
        // Cleared after the free so that nothing later finds the old pointer.
        r.devPrivates = nullptr;
        dixFreePrivates(s.root.devPrivates);
        s.root.devPrivates = nullptr;
        dixFreePrivates(s.colormap.devPrivates);
        s.colormap.devPrivates = nullptr;
        releaseWindows(s);
        screenInfo.screens[i] = nullptr;
        WindowTable[i] = nullptr;
        xf86Screens[i] = nullptr;
        screenInfo.numScreens = i;
    }
    xf86NumScreens = 0;
}

int screenBlockHandlerCalls(int index) { return screenState(index).blockHandlerCalls; }
ScreenPtr screen(int index) { return &screenState(index).screen; }
int bitsPerPixel(int index) { return screenState(index).bitsPerPixel; }
int framebufferStride(int index) { return screenState(index).stride; }
// The pointer holds until hostCloseScreen() drops the memory or setupScreen() assigns it anew.
uint8_t* framebuffer(int index) { return screenState(index).fb.data(); }

}  // namespace x15host
