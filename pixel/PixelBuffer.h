// SPDX-License-Identifier: MIT
// Rectangles of pixels in the desktop's pixel format.
//
// PixelBuffer knows format and size, FullFramePixelBuffer adds storage laid
// out as whole rows with no gap, ManagedPixelBuffer adds storage that it
// allocates and grows itself. A derived record begins with its base.
#pragma once
#include <stdint.h>

#include "region/Region.h"

struct PixelFormat {
    int32_t bitsPerPixel;  // bytes per pixel are bitsPerPixel / 8
    int32_t depth;
    bool bigEndian;
    int32_t redMax, greenMax, blueMax;
    int32_t redShift, greenShift, blueShift;  // -1 for an empty mask
};

struct PixelBuffer {
    PixelFormat embeddedFormat;
    PixelFormat* format;  // embeddedFormat, or another buffer's format
    int32_t width;
    int32_t height;
    PixelFormat* (*getFormat)(const PixelBuffer* self);
    Rect (*fullRect)(const PixelBuffer* self);
    Rect (*rectAt)(const PixelBuffer* self, int x, int y);
    // Copies r row by row into dest; outStride is dest's row length in
    // pixels, 0 for r's width. Works on a FullFramePixelBuffer or derived.
    void (*copyOut)(const PixelBuffer* self, void* dest, Rect r, int outStride);
};

struct FullFramePixelBuffer : PixelBuffer {
    uint8_t* data;  // height rows of width pixels; owned, released with Xfree
    // Address of r's first pixel; *stride is the row length in pixels.
    // r must lie inside the buffer.
    uint8_t* (*pixelsAt)(const FullFramePixelBuffer* self, Rect r, int* stride);
    // Paints the image whose top-left pixel belongs at r's top-left corner
    // wherever its mask (rows of (width + 7) / 8 bytes, most significant bit
    // first) has a 1, clipped to the buffer.
    void (*maskedPut)(FullFramePixelBuffer* self, Rect r, const void* pixels, const uint8_t* mask);
};

struct ManagedPixelBuffer : FullFramePixelBuffer {
    uint32_t dataSize;  // bytes allocated at data
    uint32_t (*dataLength)(const ManagedPixelBuffer* self);
    // Sets width and height; grows the storage when it is too small, never
    // shrinks it.
    void (*resize)(ManagedPixelBuffer* self, int w, int h);
};

extern "C" {
void PixelBufferInit(PixelBuffer* pb);
void PixelBufferInitA(PixelBuffer* pb, PixelFormat* format, int width, int height);
void PixelBufferFree(PixelBuffer* pb);
void FullFramePixelBufferInit(FullFramePixelBuffer* pb);
void FullFramePixelBufferInitA(FullFramePixelBuffer* pb, PixelFormat* format, int width, int height, uint8_t* data);
void FullFramePixelBufferFree(FullFramePixelBuffer* pb);
void ManagedPixelBufferInit(ManagedPixelBuffer* pb);
void ManagedPixelBufferInitA(ManagedPixelBuffer* pb, PixelFormat* format, int width, int height);
void ManagedPixelBufferFree(ManagedPixelBuffer* pb);
// Applies the storage rule of resize to the current width and height.
void checkDataSize(ManagedPixelBuffer* pb);
}
