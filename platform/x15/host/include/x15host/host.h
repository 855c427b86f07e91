// SPDX-License-Identifier: MIT
// The host: a software X server 1.5 that builds screens over in-memory
// framebuffers, loads an X module as the loader does, initialises its
// extensions, dispatches requests and runs main-loop steps. Tests and
// programs drive it through this API; the module sees only the X server
// interface of "xsrv.h".
//
// The X server's state is process-wide (screenInfo, WindowTable, xf86Screens),
// so the host is a singleton: configure, start, use, close, and start again.
//
// The rest of the API, by concern: windows.h (the window tree), requests.h
// (GC changes and core drawing requests), font.h (the built-in font),
// render.h (pictures, Composite, Glyphs), xv.h (Xv adaptors and requests)
// and script.h (scripted scenarios). This header includes them all.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "x15host/font.h"
#include "x15host/render.h"
#include "x15host/requests.h"
#include "x15host/windows.h"
#include "x15host/xv.h"
#include "xsrv.h"

namespace x15host {

struct Config {
    int depth = 24;        // 8 (3-3-2), 16 (5-6-5) or 24 (32 bits per pixel)
    int modeWidth = 1024;  // current mode: HDisplay
    int modeHeight = 768;  //               VDisplay
    int virtualX = 0;      // configured virtual size, 0 = no Virtual line
    int virtualY = 0;
    int numScreens = 1;                       // 1 .. MAXSCREENS
    bool render = false;                      // screens carry a Render picture screen record
    bool xv = false;                          // screens carry an Xv screen record
    bool realClock = false;                   // GetTimeInMillis follows the monotonic clock
    std::vector<XvAdaptorConfig> xvAdaptors;  // the Xv record's adaptors (none by default)
};

// A screen of one current mode at one depth, everything else as configured by default.
inline Config modeConfig(int width, int height, int depth = 24) {
    Config c;
    c.modeWidth = width;
    c.modeHeight = height;
    c.depth = depth;
    return c;
}

// Failures the host can be told to produce, for the error paths of a module.
// They hold from when they are set (normally after start()) until close().
struct Faults {
    bool addExtension = false;    // AddExtension returns null
    bool requestPrivate = false;  // dixRequestPrivate returns FALSE
    bool setPrivate = false;      // dixSetPrivate returns FALSE
    long xallocFailAfter = -1;    // the Xalloc family fails after this many more calls (-1: never)
};

void configure(const Config& config);
const Config& config();
Faults& faults();

// Builds the screens, root windows, colormaps and XFree86 screen records.
// Returns false (and logs why) for a configuration the host cannot build.
bool start();
bool started();
// Closes every screen (its CloseScreen member), closes down the extensions,
// unloads the modules and forgets all server state.
void close();

// Makes WxH the current mode and the screen's size, as a resolution change
// does; the configured virtual size is kept. False for an impossible size.
bool switchMode(int width, int height, int screen = 0);
// Makes WxH the screen's size and leaves its mode, as a larger frame
// buffer set through RandR (or panning) does.
bool setScreenSize(int width, int height, int screen = 0);

// --- Loader -----------------------------------------------------------------
struct LoadResult {
    bool ok = false;
    std::string error;               // why the module was refused
    void* handle = nullptr;          // dlopen handle while loaded
    XF86ModuleData* data = nullptr;  // <name>ModuleData
    int errmaj = 0, errmin = 0;      // what the setup function stored
};
// Loads a module shared library. The module name is the file name without
// "lib" and ".so"; the module data record is "<name>ModuleData".
LoadResult loadModule(const std::string& path);
// Names passed to LoaderRefSymLists, in call order.
const std::vector<std::string>& referencedSymbols();
// Extension modules registered with LoadExtension, in order.
const std::vector<ExtensionModule>& extensionModules();
// Calls the initialisation function of every registered extension module.
void initExtensions();

// --- Extensions and dispatch ------------------------------------------------
ExtensionEntry* findExtension(const std::string& name);
int extensionCount(const std::string& name);
// A client of the host; swapped clients send requests in the other byte order.
ClientRec makeClient(bool swapped = false, int index = 1);
// Sends one request (4-byte header in the client's byte order, then body) to
// the procedure of its major opcode; returns the procedure's result, or
// BadRequest for an opcode no extension owns.
int dispatch(ClientRec& client, int major, int minor, const std::vector<uint8_t>& body = {});
// Errors the server sent to clients for failed requests, oldest first.
struct SentError {
    int client;  // ClientRec index
    int major, minor;
    int code;
};
const std::vector<SentError>& sentErrors();

// --- Main loop and time -----------------------------------------------------
// One pass of the main loop: every screen's BlockHandler member, then the
// registered block handlers; the wait (waitMs on the host clock); the wakeup
// handlers, then every screen's WakeupHandler member; then due timers.
void runStep(CARD32 waitMs = 0);
void advanceClock(CARD32 ms);
int screenBlockHandlerCalls(int screen = 0);

// --- Sprite and cursor ------------------------------------------------------
void moveSprite(int x, int y, int screen = 0);
// Makes the cursor current and calls the screen's DisplayCursor member.
Bool setCursor(CursorPtr cursor, int screen = 0);
CursorPtr currentCursor(int screen = 0);
// A cursor with one source and one mask bitmap (rows padded to 32 bits,
// least significant bit first) and 16-bit colours. Free with freeCursor.
CursorPtr createCursor(int width, int height, int xhot, int yhot, const std::vector<uint8_t>& source,
                       const std::vector<uint8_t>& mask, const uint16_t fore[3], const uint16_t back[3]);
void freeCursor(CursorPtr cursor);

// --- Screens and framebuffers ---------------------------------------------
ScreenPtr screen(int index = 0);
WindowPtr rootWindow(int index = 0);
ColormapPtr defaultColormap(int index = 0);
// Outstanding FakeAllocColor results not yet given back with FakeFreeColor.
int fakeColorsHeld();
int bitsPerPixel(int screen = 0);
int framebufferStride(int screen = 0);
uint8_t* framebuffer(int screen = 0);
uint32_t readPixel(int x, int y, int screen = 0);
void writePixel(int x, int y, uint32_t pixel, int screen = 0);
// Fills a rectangle of the framebuffer directly, bypassing GCs and hooks.
void fillFramebuffer(int x, int y, int w, int h, uint32_t pixel, int screen = 0);
// The pixel value of a 16-bit-per-channel colour in the screen's visual.
uint32_t pixelFor(uint16_t red, uint16_t green, uint16_t blue, int screen = 0);
// Writes the framebuffer as an 8-bit RGB PNG; false when the file fails.
bool savePng(const std::string& path, int screen = 0);

// --- GCs and pixmaps --------------------------------------------------------
// A GC for drawables of the screen, set up through the screen's CreateGC
// member (null when it refuses). Drawing needs validateGC first.
GCPtr createGC(ScreenPtr screen, int depth = 0);
void validateGC(GCPtr gc, DrawablePtr drawable);
void freeGC(GCPtr gc);
PixmapPtr createPixmap(ScreenPtr screen, int width, int height, int depth = 0);
void destroyPixmap(PixmapPtr pixmap);

}  // namespace x15host
