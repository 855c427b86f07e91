// SPDX-License-Identifier: MIT
// The test pictures of ravixctl.
#include <gtest/gtest.h>

#include "tools/pattern.h"

namespace {

TEST(Pattern, BarsInsideAOnePixelBorder) {
    const int w = 1024, h = 768;
    const pattern::Rgb white{255, 255, 255};
    for (int x : {0, 511, 1023}) {
        EXPECT_EQ(pattern::barsAt(x, 0, w, h), white) << x;
        EXPECT_EQ(pattern::barsAt(x, h - 1, w, h), white) << x;
    }
    for (int y : {0, 300, 767}) {
        EXPECT_EQ(pattern::barsAt(0, y, w, h), white) << y;
        EXPECT_EQ(pattern::barsAt(w - 1, y, w, h), white) << y;
    }
    // Eight bars of 128 pixels: 75 % grey first, black last.
    EXPECT_EQ(pattern::barsAt(1, 1, w, h), (pattern::Rgb{191, 191, 191}));
    EXPECT_EQ(pattern::barsAt(127, 100, w, h), (pattern::Rgb{191, 191, 191}));
    EXPECT_EQ(pattern::barsAt(128, 100, w, h), (pattern::Rgb{191, 191, 0}));
    EXPECT_EQ(pattern::barsAt(1022, 766, w, h), (pattern::Rgb{0, 0, 0}));
}

TEST(Pattern, PixelEncodings) {
    // Pixel (1, 1) of a 16-pixel frame is the 75 % grey of the first bar: 191 = 0xBF.
    struct {
        int format;
        std::vector<uint8_t> pixel;
    } const cases[] = {
        {2, {0xBF, 0xBF, 0xBF, 0x00}},  // blue, green, red, unused
        {3, {0xF7, 0xBD}},              // 10111 101111 10111, little-endian
        {5, {0xB6}},                    // 101 101 10
        {6, {0xBF, 0xBF, 0xBF}},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> frame = pattern::barsFrame(16, 4, c.format);
        const size_t bpp = c.pixel.size();
        ASSERT_EQ(frame.size(), 64 * bpp) << c.format;
        const std::vector<uint8_t> pixel(frame.begin() + 17 * bpp, frame.begin() + 18 * bpp);
        EXPECT_EQ(pixel, c.pixel) << c.format;
    }
    EXPECT_TRUE(pattern::barsFrame(4, 4, 4).empty());
}

TEST(Pattern, Yuy2BandsAreStudioRange) {
    const std::vector<uint8_t> p = pattern::bandsYuy2(5, 8);  // width rounds down to 4
    ASSERT_EQ(p.size(), size_t(4 * 8 * 2));
    // Last band black: Y 16, U and V 128. First band 75 % grey: Y 180.
    const uint8_t* black = &p[7 * 8];
    EXPECT_EQ(std::vector<uint8_t>(black, black + 4), (std::vector<uint8_t>{16, 128, 16, 128}));
    EXPECT_EQ(p[0], 180);
    EXPECT_EQ(p[1], 128);
    EXPECT_EQ(p[3], 128);
}

}  // namespace
