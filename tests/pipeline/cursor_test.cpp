// SPDX-License-Identifier: MIT
// The cursor image: mask sizes, resizing and the crop to the shown pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pixel/Cursor.h"
#include "tests/pipeline/TestRects.h"

namespace {

struct CursorTest : testing::Test {
    PixelFormat format{};
    Cursor c{};
    void SetUp() override {
        format.bitsPerPixel = 32;
        CursorInit(&c);
        c.format = &format;
    }
    void TearDown() override { CursorFree(&c); }

    static bool bit(const uint8_t* mask, int rowBytes, int x, int y) {
        return mask[y * rowBytes + x / 8] & (0x80 >> (x % 8));
    }
    // A w x h cursor whose pixel (x, y) holds y * 1000 + x and whose mask
    // shows the pixels of `shown`.
    void make(int w, int h, Rect shown, int hotX, int hotY) {
        c.resizeCursor(&c, w, h);
        auto* px = reinterpret_cast<uint32_t*>(c.data);
        const int rowBytes = (w + 7) / 8;
        std::memset(c.mask.buf, 0, c.maskLength(&c));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                px[y * w + x] = static_cast<uint32_t>(y * 1000 + x);
                if (x >= shown.x1 && x < shown.x2 && y >= shown.y1 && y < shown.y2)
                    c.mask.buf[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        c.hotX = hotX;
        c.hotY = hotY;
    }
};

TEST_F(CursorTest, MaskRowsArePaddedToWholeBytes) {
    const struct {
        int width;
        uint32_t rowBytes;
    } cases[] = {{9, 2}, {16, 2}, {17, 3}, {1, 1}, {0, 0}};
    for (const auto& k : cases) {
        c.width = k.width;
        c.height = 5;
        EXPECT_EQ(c.maskLength(&c), k.rowBytes * 5) << k.width;
    }
    c.width = 0;
    c.height = 0;
}

TEST_F(CursorTest, ResizeKeepsStorageWhenItShrinks) {
    c.resizeCursor(&c, 32, 32);
    const uint8_t* pixels = c.data;
    const uint8_t* mask = c.mask.buf;
    ASSERT_NE(mask, nullptr);
    c.resizeCursor(&c, 16, 8);
    EXPECT_EQ(c.data, pixels);
    EXPECT_EQ(c.mask.buf, mask);
    EXPECT_EQ(c.dataSize, 32u * 32 * 4);

    c.resizeCursor(&c, 40, 40);  // a larger mask: new storage of the new length
    EXPECT_EQ(c.maskLength(&c), 5u * 40);
    EXPECT_GE(c.dataSize, 40u * 40 * 4);
    ASSERT_NE(c.mask.buf, nullptr);
    std::memset(c.mask.buf, 0xFF, c.maskLength(&c));  // all of it is there
}

TEST_F(CursorTest, CropShrinksToShownPixelsAndHotSpot) {
    struct Case {
        const char* name;
        int w, h;
        Rect shown;
        int hotX, hotY;
        Rect kept;  // part of the original image that remains
        int newHotX, newHotY;
    };
    const Case cases[] = {
        {"shown area", 32, 32, {4, 2, 12, 18}, 5, 3, {4, 2, 12, 18}, 1, 1},
        {"hot spot outside the shown area", 32, 32, {4, 2, 12, 18}, 20, 20, {4, 2, 21, 21}, 16, 18},
        {"everything shown", 16, 16, {0, 0, 16, 16}, 3, 3, {0, 0, 16, 16}, 3, 3},
        {"nothing shown", 16, 16, {0, 0, 0, 0}, 3, 3, {3, 3, 4, 4}, 0, 0},
        // The hot spot clipped to the image's left column stays in the crop.
        {"hot spot left of the image", 16, 16, {2, 0, 6, 10}, -3, 5, {0, 0, 6, 10}, -3, 5},
        // The hot spot right of the image must not take the crop outside it.
        {"hot spot right of the image", 16, 16, {2, 0, 6, 10}, 20, 5, {2, 0, 16, 10}, 18, 5},
        {"hot spot below the image", 16, 16, {2, 0, 6, 10}, 4, 30, {2, 0, 6, 16}, 2, 30},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        make(k.w, k.h, k.shown, k.hotX, k.hotY);
        const std::vector<uint8_t> oldMask(c.mask.buf, c.mask.buf + c.maskLength(&c));
        const int oldRowBytes = (k.w + 7) / 8;

        c.crop(&c);

        const int w = k.kept.x2 - k.kept.x1, h = k.kept.y2 - k.kept.y1;
        ASSERT_EQ(c.width, w);
        ASSERT_EQ(c.height, h);
        EXPECT_EQ(c.hotX, k.newHotX);
        EXPECT_EQ(c.hotY, k.newHotY);
        ASSERT_GE(c.dataSize, static_cast<uint32_t>(w * h * 4));
        const auto* px = reinterpret_cast<const uint32_t*>(c.data);
        const int rowBytes = (w + 7) / 8;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int ox = k.kept.x1 + x, oy = k.kept.y1 + y;
                ASSERT_EQ(px[y * w + x], static_cast<uint32_t>(oy * 1000 + ox)) << x << "," << y;
                ASSERT_EQ(bit(c.mask.buf, rowBytes, x, y), bit(oldMask.data(), oldRowBytes, ox, oy)) << x << "," << y;
            }
    }
}

TEST_F(CursorTest, RebuiltInPlaceAfterFreeGetsStorageAgain) {
    // The server's cursor is freed and initialised again in place when the
    // X server resets; the record is not zero-filled a second time.
    c.resizeCursor(&c, 16, 16);
    CursorFree(&c);
    CursorInit(&c);
    c.format = &format;
    c.resizeCursor(&c, 16, 16);
    ASSERT_NE(c.mask.buf, nullptr);
    ASSERT_NE(c.data, nullptr);
    std::memset(c.mask.buf, 0xFF, c.maskLength(&c));
    std::memset(c.data, 0xFF, c.dataLength(&c));
}

TEST_F(CursorTest, CropOfEmptyMaskWithHotSpotOutsideLeavesNothing) {
    make(16, 16, Rect{0, 0, 0, 0}, 20, 20);
    c.crop(&c);
    EXPECT_EQ(c.width, 0);
    EXPECT_EQ(c.height, 0);
    EXPECT_EQ(c.maskLength(&c), 0u);
}

}  // namespace
