// SPDX-License-Identifier: MIT
// The host's pictures: a picture record with what the host needs beside it,
// and pixman images of pictures for drawing.
#pragma once
#include <pixman.h>

#include "state.h"

namespace x15host {

struct HostPicture {
    PictureRec rec;  // first: a PicturePtr is the host picture
    bool solid = false;
    uint32_t argb = 0;  // premultiplied colour of a solid picture
    bool repeat = false;
};

HostPicture* hostPicture(PicturePtr p);

// A pixman image of a picture, owned for one scope, with the offset from
// the picture's coordinates to the image's.
class PictureImage {
public:
    // A destination is clipped to the visible inside of its window.
    PictureImage(PicturePtr p, bool destination);
    ~PictureImage();
    PictureImage(const PictureImage&) = delete;
    PictureImage& operator=(const PictureImage&) = delete;
    pixman_image_t* image() const { return image_; }
    int x(int v) const { return v + ox_; }
    int y(int v) const { return v + oy_; }
    // After drawing into the picture's box (its coordinates): pixman leaves
    // alpha in the unused byte of 32-bit pixels of depth 24, which must stay 0.
    void clearPadding(int x, int y, int width, int height) const;

private:
    pixman_image_t* image_ = nullptr;
    int ox_ = 0, oy_ = 0;
    PixelTarget target_;
    bool padded_ = false;
};

}  // namespace x15host
