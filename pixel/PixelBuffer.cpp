// SPDX-License-Identifier: MIT
// Pixel buffers: addressing, copy-out, masked painting and managed storage.
#include "pixel/PixelBuffer.h"

#include <algorithm>
#include <cstring>

#include "region/OutOfMemory.h"
#include "xsrv.h"

namespace {

size_t bytesPerPixel(const PixelBuffer* pb) {
    const int b = pb->format->bitsPerPixel / 8;
    return b > 0 ? static_cast<size_t>(b) : 0;
}

// The image is as large as r; c is the part of r inside the buffer. The
// mask is taken a byte (eight image columns) at a time: a byte with no bit
// set paints nothing, a byte with every bit set paints its columns in one
// copy, and only the others are looked at bit by bit.
template <size_t Bytes>
void putMasked(FullFramePixelBuffer* pb, Rect r, Rect c, const uint8_t* pixels, const uint8_t* mask) {
    const size_t srcW = static_cast<size_t>(r.x2 - r.x1);
    const size_t maskRow = (srcW + 7) / 8;
    // Image columns [first, last) lie inside the buffer.
    const size_t first = static_cast<size_t>(c.x1 - r.x1), last = static_cast<size_t>(c.x2 - r.x1);
    for (int y = c.y1; y < c.y2; ++y) {
        const size_t v = static_cast<size_t>(y - r.y1);
        const uint8_t* maskBits = mask + v * maskRow;
        const uint8_t* image = pixels + v * srcW * Bytes;
        uint8_t* row = pb->data + static_cast<size_t>(y) * static_cast<size_t>(pb->width) * Bytes;
        // Where image column u lands in this row of the buffer.
        const auto dst = [&](size_t u) { return row + static_cast<size_t>(r.x1 + static_cast<int>(u)) * Bytes; };
        for (size_t u = first; u < last;) {
            const uint8_t bits = maskBits[u / 8];
            const size_t end = std::min(last, (u / 8 + 1) * 8);
            if (bits == 0xFF) {
                std::memcpy(dst(u), image + u * Bytes, (end - u) * Bytes);
            } else if (bits != 0) {
                for (size_t i = u; i < end; ++i)
                    if (bits & (0x80u >> (i % 8))) std::memcpy(dst(i), image + i * Bytes, Bytes);
            }
            u = end;
        }
    }
}

// Bytes needed for width x height pixels; a negative size or a product
// that overflows needs more than can ever be had.
uint64_t neededBytes(const ManagedPixelBuffer* pb) {
    if (pb->width < 0 || pb->height < 0) return UINT64_MAX;
    uint64_t n = 0;
    if (__builtin_mul_overflow(uint64_t{bytesPerPixel(pb)}, static_cast<uint64_t>(pb->width), &n) ||
        __builtin_mul_overflow(n, static_cast<uint64_t>(pb->height), &n))
        return UINT64_MAX;
    return n;
}

// Storage never shrinks and keeps its contents; grown storage starts
// undefined. When it cannot be had (more than 32 bits of size, or Xalloc
// fails), the buffer is left 0 x 0 without storage, so its size always
// matches what it holds.
void applyStorageRule(ManagedPixelBuffer* pb, const char* caller) {
    const uint64_t needed = neededBytes(pb);
    if (needed <= pb->dataSize) return;
    Xfree(pb->data);
    pb->data = nullptr;
    pb->dataSize = 0;
    if (needed <= UINT32_MAX) pb->data = static_cast<uint8_t*>(Xalloc(needed));
    if (!pb->data) {
        logOutOfMemory(caller, needed);
        pb->width = 0;
        pb->height = 0;
        return;
    }
    pb->dataSize = static_cast<uint32_t>(needed);
}

}  // namespace

extern "C" {

PixelFormat* getFormat(const PixelBuffer* pb) { return pb->format; }

Rect fullRect(const PixelBuffer* pb) { return Rect{0, 0, pb->width, pb->height}; }

Rect rectAt(const PixelBuffer* pb, int x, int y) { return Rect{x, y, x + pb->width, y + pb->height}; }

void copyOut(const PixelBuffer* pb, void* dest, Rect r, int outStride) {
    const int w = r.x2 - r.x1;
    const int h = r.y2 - r.y1;
    if (w <= 0 || h <= 0) return;
    const auto* full = static_cast<const FullFramePixelBuffer*>(pb);
    int inStride = 0;
    const uint8_t* src = full->pixelsAt(full, r, &inStride);
    const size_t b = bytesPerPixel(pb);
    const size_t outStep = static_cast<size_t>(outStride ? outStride : w) * b;
    const size_t inStep = static_cast<size_t>(inStride) * b;
    auto* out = static_cast<uint8_t*>(dest);
    for (int row = 0; row < h; ++row, src += inStep, out += outStep) std::memcpy(out, src, static_cast<size_t>(w) * b);
}

uint8_t* pixelsAt(const FullFramePixelBuffer* pb, Rect r, int* stride) {
    *stride = pb->width;
    const ptrdiff_t pixel = r.x1 + ptrdiff_t{r.y1} * pb->width;
    return pb->data + pixel * static_cast<ptrdiff_t>(bytesPerPixel(pb));
}

void maskedPut(FullFramePixelBuffer* pb, Rect r, const void* pixels, const uint8_t* mask) {
    const Rect c = rect_intersect(pb->fullRect(pb), r);
    if (rect_is_empty(c)) return;
    const auto* image = static_cast<const uint8_t*>(pixels);
    switch (pb->format->bitsPerPixel) {
        case 8: putMasked<1>(pb, r, c, image, mask); break;
        case 16: putMasked<2>(pb, r, c, image, mask); break;
        case 32: putMasked<4>(pb, r, c, image, mask); break;
        default: break;  // no other pixel size is painted
    }
}

uint32_t dataLength(const ManagedPixelBuffer* pb) {
    const uint64_t n = neededBytes(pb);
    return n <= UINT32_MAX ? static_cast<uint32_t>(n) : 0;
}

void resize(ManagedPixelBuffer* pb, int w, int h) {
    pb->width = w;
    pb->height = h;
    applyStorageRule(pb, "resize");
}

void PixelBufferInit(PixelBuffer* pb) {
    pb->getFormat = getFormat;
    pb->fullRect = fullRect;
    pb->rectAt = rectAt;
    pb->copyOut = copyOut;
    pb->format = &pb->embeddedFormat;
}

void PixelBufferInitA(PixelBuffer* pb, PixelFormat* format, int width, int height) {
    PixelBufferInit(pb);
    pb->format = format;
    pb->width = width;
    pb->height = height;
}

void PixelBufferFree(PixelBuffer*) {}

void FullFramePixelBufferInit(FullFramePixelBuffer* pb) {
    PixelBufferInit(pb);
    pb->pixelsAt = pixelsAt;
    pb->maskedPut = maskedPut;
}

void FullFramePixelBufferInitA(FullFramePixelBuffer* pb, PixelFormat* format, int width, int height, uint8_t* data) {
    FullFramePixelBufferInit(pb);
    pb->format = format;
    pb->width = width;
    pb->height = height;
    pb->data = data;
}

// The buffer is left 0 x 0 without storage: a record that is initialised
// again in place (the X server resets without reloading the module) then
// starts like a zero-filled one.
void FullFramePixelBufferFree(FullFramePixelBuffer* pb) {
    PixelBufferFree(pb);
    Xfree(pb->data);
    pb->data = nullptr;
    pb->width = 0;
    pb->height = 0;
}

void ManagedPixelBufferInit(ManagedPixelBuffer* pb) {
    FullFramePixelBufferInit(pb);
    pb->dataLength = dataLength;
    pb->resize = resize;
}

// Fills every slot, resize and dataLength included, so that the buffer can
// be grown like any other managed buffer.
void ManagedPixelBufferInitA(ManagedPixelBuffer* pb, PixelFormat* format, int width, int height) {
    ManagedPixelBufferInit(pb);
    pb->format = format;
    pb->width = width;
    pb->height = height;
}

void ManagedPixelBufferFree(ManagedPixelBuffer* pb) {
    FullFramePixelBufferFree(pb);
    pb->dataSize = 0;
}

void checkDataSize(ManagedPixelBuffer* pb) { applyStorageRule(pb, "checkDataSize"); }

}  // extern "C"
