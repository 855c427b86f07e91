// SPDX-License-Identifier: MIT
// The cursor image: pixels in the desktop's format, a one-bit mask of the
// shown pixels and the hot spot.
#pragma once
#include <stdint.h>

#include "pixel/PixelBuffer.h"

// An owned byte array (null for none), released with Xfree.
struct U8Array {
    uint8_t* buf;
};

struct Cursor : ManagedPixelBuffer {
    U8Array mask;  // height rows of (width + 7) / 8 bytes, most significant bit leftmost; 1 = shown
    int32_t hotX;  // relative to the image's left edge
    int32_t hotY;  // relative to the image's top edge
    uint32_t (*maskLength)(const Cursor* self);
    // Resizes pixels and mask; the mask storage grows (losing its contents)
    // but never shrinks.
    void (*resizeCursor)(Cursor* self, int w, int h);
    // Shrinks the image to its shown pixels and the hot spot.
    void (*crop)(Cursor* self);
};

extern "C" {
void U8ArrayInit(U8Array* a);
void U8ArrayInitA(U8Array* a, uint8_t* owned);
void U8ArrayInitB(U8Array* a, unsigned long length);
void U8ArrayFree(U8Array* a);
void CursorInit(Cursor* c);
void CursorFree(Cursor* c);
}
