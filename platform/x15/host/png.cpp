// SPDX-License-Identifier: MIT
// Saving a screen's framebuffer as an 8-bit RGB PNG file.
#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "state.h"

namespace x15host {
namespace {

// A channel of a pixel scaled to 0..255.
uint8_t channel8(uint32_t pixel, unsigned long mask) {
    const int shift = lowestSetBit(mask);
    const unsigned long max = mask >> shift;
    // Multiplying before dividing keeps the precision. With mask 0xf800 the shift is 11 and max is
    // 31, so a field of 16 gives 16 * 255 / 31 = 131 and a field of 31 gives 255.
    return max ? static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / max) : 0;
}

bool writeRows(FILE* f, int width, int height, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool savePng(const std::string& path, int index) {
    ScreenState& s = screenState(index);
    const PixelTarget t = screenTarget(s);
    if (t.width <= 0 || t.height <= 0) return false;
    const VisualRec& v = s.visual;
    std::vector<uint8_t> rgb(static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 3);
    std::vector<png_bytep> rows(static_cast<size_t>(t.height));
    for (int y = 0; y < t.height; ++y) {
        uint8_t* out = &rgb[static_cast<size_t>(y) * static_cast<size_t>(t.width) * 3];
        // The row pointers point into rgb, so rgb must neither be resized nor go away before
        // writeRows returns.
        rows[static_cast<size_t>(y)] = out;
        for (int x = 0; x < t.width; ++x, out += 3) {
            const uint32_t p = loadPixel(t.at(x, y), t.bytesPerPixel);
            out[0] = channel8(p, v.redMask);
            out[1] = channel8(p, v.greenMask);
            out[2] = channel8(p, v.blueMask);
        }
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = writeRows(f, t.width, t.height, rows.data());
    // fclose comes first so that the file is closed even after a failed write; its result counts
    // too, since buffered data may only fail to reach the disk here.
    return fclose(f) == 0 && ok;
}

}  // namespace x15host
