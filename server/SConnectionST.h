// SPDX-License-Identifier: MIT
// The update server's one connection: the road from the server to the
// dongle, and the decision whether the cursor is drawn into its picture.
#pragma once
#include <stdint.h>

#include "region/Region.h"

struct VNCServerST;

struct SConnectionST {
    VNCServerST* server;      // the owner
    bool drawCursorPending;   // the rendered cursor is to be sent
    bool eraseCursorPending;  // the area at cursorRect is to be restored from the frame copy
    Rect cursorRect;          // where the rendered cursor was last placed
    int32_t pointerRefTime;   // seconds
    Point pointerRefPos;
    void (*requestUpdate)(SConnectionST* self);
    void (*writeDongleUpdate)(SConnectionST* self);
    bool (*renderedCursorWanted)(const SConnectionST* self);
    void (*cursorChanged)(SConnectionST* self);
};

extern "C" {
void SConnectionSTInit(SConnectionST* conn, VNCServerST* server);
void SConnectionSTFree(SConnectionST* conn);
}
