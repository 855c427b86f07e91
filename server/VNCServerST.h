// SPDX-License-Identifier: MIT
// The single-connection update server: tracked changes, the cursor image and
// position, and the rendered cursor (the cursor drawn over the frame pixels
// beneath it), sent to the dongle through the embedded connection.
#pragma once
#include <stdint.h>

#include "pixel/Cursor.h"
#include "pixel/PixelBuffer.h"
#include "region/Region.h"
#include "region/UpdateTracker.h"
#include "server/SConnectionST.h"

struct XserverDesktop;

struct VNCServerST {
    Tracker tracker;
    XserverDesktop* desktop;  // gives the frame copy and the dongle
    Point cursorPos;
    Cursor cursor;
    Point renderedCursorOrigin;  // frame position of the rendered cursor's top-left pixel
    ManagedPixelBuffer renderedCursor;
    SConnectionST connection;
    bool renderedCursorStale;  // shape or position changed since the last rebuild
    void (*addChanged)(VNCServerST* self, const Region* region);
    void (*setPixelBuffer)(VNCServerST* self, XserverDesktop* desktop);
    void (*addCopied)(VNCServerST* self, const Region* dest, const Point* delta);
    // Runs one update to the dongle. Returns 0: nothing is left waiting, so
    // a deferral timer that returns it is not re-armed.
    uint32_t (*sendUpdates)(VNCServerST* self);
    void (*processChanges)(VNCServerST* self);
    // pixels: width x height in the desktop's format, rows contiguous; mask:
    // height rows of (width + 7) / 8 bytes, most significant bit first. Both
    // are copied.
    void (*defineCursor)(VNCServerST* self, int width, int height, int hotX, int hotY, const void* pixels,
                         const uint8_t* mask);
    void (*moveCursor)(VNCServerST* self, int x, int y);
};

extern "C" {
void VNCServerSTInit(VNCServerST* server);
void VNCServerSTFree(VNCServerST* server);
bool needRenderedCursor(VNCServerST* server);
}
