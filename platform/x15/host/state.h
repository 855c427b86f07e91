// SPDX-License-Identifier: MIT
// The host's server state, shared by its source files. Each concern keeps its
// own data here and resets it in its own reset function, called by close().
#pragma once
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "x15host/host.h"
#include "xsrv.h"

namespace x15host {

// Every drawable gets a new serial number when its clip or size changes, so
// GCs validated for it validate again.
unsigned long nextSerialNumber();

// Server coordinates are 16-bit; arithmetic on them saturates.
inline short clamp16(long v) { return static_cast<short>(std::min<long>(std::max<long>(v, SHRT_MIN), SHRT_MAX)); }

// Index of the lowest set bit of a colour mask (0 for an empty mask).
inline int lowestSetBit(unsigned long mask) {
    int n = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++n;
    }
    return n;
}

// One screen with everything the X server keeps for it.
struct ScreenState {
    ScreenRec screen{};
    WindowRec root{};
    VisualRec visual{};
    VisualID rootVisualId = 0;
    DepthRec depths[2]{};
    ColormapRec colormap{};
    XID installedColormap = 0;
    ScrnInfoRec scrn{};
    DisplayModeRec mode{};
    DispRec display{};
    std::string modeName;
    int bitsPerPixel = 0;
    int stride = 0;  // bytes per framebuffer row, padded to 32 bits
    std::vector<uint8_t> fb;
    CursorPtr cursor = nullptr;     // the sprite's current cursor
    CursorPtr displayed = nullptr;  // what the host's DisplayCursor was last given
    int blockHandlerCalls = 0;
    PictureScreenRec picture{};
    XvScreenRec xvScreen{};
};

struct State {
    Config config;
    Faults faults;
    bool started = false;
    std::vector<std::unique_ptr<ScreenState>> screens;
    int spriteScreen = 0;
    int spriteX = 0, spriteY = 0;
};

State& state();
ScreenState& screenState(int index);
ScreenState& screenState(ScreenPtr screen);

// Per-concern setup and teardown, run by start() and close(). Each setup
// function fills the records of its concern and the screen members it owns.
void setupScreen(ScreenState& s, int index);
void setupWindows(ScreenState& s);
void setupColormaps(ScreenState& s);
void setupCursor(ScreenState& s);
void setupDrawing(ScreenState& s);
void setupXf86Screen(ScreenState& s);
void setupRender(ScreenState& s);
void setupXv(ScreenState& s);
void closeScreens();
void releaseWindows(ScreenState& s);
void resizeRootWindow(ScreenState& s);
void resetPrivates();
void resetExtensions();
void resetLoader();
void resetMainLoop();
void resetTimers();
void resetAtoms();
void resetResources();
void releaseRender();
void releaseScript();
void resetXv();

// Registers a resource for LookupIDByType.
void addResource(XID id, RESTYPE type, pointer value);
void removeResource(XID id, RESTYPE type);

// Fires the timers whose time has come; run by the main-loop step.
void fireDueTimers();

PixmapPtr hostCreatePixmap(ScreenPtr screen, int width, int height, int depth, unsigned usage);
Bool hostDestroyPixmap(PixmapPtr pixmap);
void hostGetImage(DrawablePtr drawable, int sx, int sy, int w, int h, unsigned int format, unsigned long planeMask,
                  char* dst);

uint32_t loadPixel(const uint8_t* p, int bytesPerPixel);
void storePixel(uint8_t* p, int bytesPerPixel, uint32_t pixel);

// Where a drawable's pixels live: the screen framebuffer for windows, the
// pixmap's own memory for pixmaps; origin is the drawable's (0, 0) in there.
// Bitmaps (1 bit per pixel) keep their pixels least significant bit first,
// as the server's bitmap bit order says.
struct PixelTarget {
    uint8_t* bits = nullptr;
    int stride = 0;
    int bytesPerPixel = 0;  // 0 for bitmaps
    int bitsPerPixel = 0;
    int width = 0, height = 0;  // of the whole memory
    int originX = 0, originY = 0;
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint8_t* at(int x, int y) const { return bits + y * stride + x * bytesPerPixel; }
    uint32_t get(int x, int y) const {
        if (bitsPerPixel == 1) return bits[y * stride + x / 8] >> (x % 8) & 1;
        return loadPixel(at(x, y), bytesPerPixel);
    }
    void set(int x, int y, uint32_t pixel) const {
        if (bitsPerPixel != 1) return storePixel(at(x, y), bytesPerPixel, pixel);
        uint8_t& b = bits[y * stride + x / 8];
        b = static_cast<uint8_t>(pixel & 1 ? b | 1u << (x % 8) : b & ~(1u << (x % 8)));
    }
};
PixelTarget pixelTarget(DrawablePtr drawable);
PixelTarget screenTarget(ScreenState& s);
// Fills the box x1 <= x < x2, y1 <= y < y2 of the memory, cut to its size.
void fillBox(const PixelTarget& t, int x1, int y1, int x2, int y2, uint32_t pixel);
// Fills the region's boxes, given in the target's memory coordinates.
void fillRegion(const PixelTarget& t, RegionPtr region, uint32_t pixel);
// Copies into the region of dst the pixels of src found at (x + dx, y + dy).
void copyRegion(const PixelTarget& dst, const PixelTarget& src, RegionPtr dstRegion, int dx, int dy);
// Bytes per row of a ZPixmap image of this width, padded to 32 bits.
int paddedRowBytes(int width, int bitsPerPixel);
// Bits per pixel of a depth, from the server's pixmap format list.
int bitsPerPixelOfDepth(int depth);

}  // namespace x15host
