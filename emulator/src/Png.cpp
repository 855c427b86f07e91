// SPDX-License-Identifier: MIT
// PNG files of monitor pictures, through libpng's simplified API.
#include <png.h>

#include <cstring>

#include "emu/Image.h"

namespace emu {

bool savePng(const Image& image, const std::string& path) {
    if (image.empty() || image.rgb.size() < size_t(image.width) * image.height * 3) return false;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGB;
    bool ok = png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), image.width * 3, nullptr);
    png_image_free(&png);
    return ok;
}

bool loadPng(const std::string& path, Image& out) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGB;
    Image image(int(png.width), int(png.height));
    bool ok = png_image_finish_read(&png, nullptr, image.rgb.data(), image.width * 3, nullptr);
    png_image_free(&png);
    if (ok) out = std::move(image);
    return ok;
}

}  // namespace emu
