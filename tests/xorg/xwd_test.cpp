// SPDX-License-Identifier: MIT
// The screen-dump reader and the picture comparison of ravix-xwd.
#include <gtest/gtest.h>

#include "xwd_image.h"

namespace {

// An XWD file as xwd writes it, for a small picture.
struct Dump {
    uint32_t bitsPerPixel = 32;
    uint32_t depth = 24;
    uint32_t visualClass = 4;  // TrueColor
    uint32_t red = 0xff0000, green = 0x00ff00, blue = 0x0000ff;
    bool headerMsbFirst = true;
    bool pixelsMsbFirst = false;
    uint32_t format = 2;                          // ZPixmap
    std::vector<std::array<uint32_t, 4>> colors;  // pixel, red, green, blue (16 bits)
    int width = 3, height = 2;
    // bytes() reads width * height values from here, so a dump with another size needs a matching
    // number of pixels.
    std::vector<uint32_t> pixels;  // row by row

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out;
        auto put = [&](uint32_t v, int n, bool msb) {
            for (int i = 0; i < n; ++i) out.push_back(uint8_t(v >> (8 * (msb ? n - 1 - i : i))));
        };
        const std::string name = "xwdump";
        const uint32_t bytesPerLine = uint32_t(width) * bitsPerPixel / 8 + 2;  // rows padded
        const uint32_t header[25] = {uint32_t(100 + name.size() + 1),
                                     7,
                                     format,
                                     depth,
                                     uint32_t(width),
                                     uint32_t(height),
                                     0,
                                     pixelsMsbFirst ? 1u : 0u,
                                     32,
                                     0,
                                     32,
                                     bitsPerPixel,
                                     bytesPerLine,
                                     visualClass,
                                     red,
                                     green,
                                     blue,
                                     8,
                                     256,
                                     uint32_t(colors.size()),
                                     uint32_t(width),
                                     uint32_t(height),
                                     0,
                                     0,
                                     0};
        for (uint32_t v : header) put(v, 4, headerMsbFirst);
        for (char c : name) out.push_back(uint8_t(c));
        out.push_back(0);
        for (const auto& c : colors) {
            put(c[0], 4, headerMsbFirst);
            for (int i = 1; i < 4; ++i) put(c[i], 2, headerMsbFirst);
            out.push_back(0);
            out.push_back(0);
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) put(pixels[size_t(y * width + x)], int(bitsPerPixel / 8), pixelsMsbFirst);
            out.push_back(0xEE);
            out.push_back(0xEE);
        }
        return out;
    }
};

struct DecodeCase {
    const char* name;
    Dump dump;
    std::vector<emu::Rgb> expected;
    xwd::Indexed indexed = xwd::Indexed::Colormap;
};

Dump trueColor32() {
    Dump d;
    // 0x123456 differs in each channel, so swapped channels or reversed bytes cannot go unnoticed;
    // low byte first it is stored as 56 34 12 00.
    d.pixels = {0xff0000, 0x00ff00, 0x0000ff, 0x123456, 0xffffff, 0x000000};
    return d;
}

const std::vector<emu::Rgb> kTrueColor32Rgb = {{255, 0, 0},        {0, 255, 0},     {0, 0, 255},
                                               {0x12, 0x34, 0x56}, {255, 255, 255}, {0, 0, 0}};

std::vector<DecodeCase> decodeCases() {
    std::vector<DecodeCase> cases;
    cases.push_back({"TrueColor32", trueColor32(), kTrueColor32Rgb});

    Dump lsbHeader = trueColor32();
    lsbHeader.headerMsbFirst = false;
    cases.push_back({"HeaderLsbFirst", lsbHeader, kTrueColor32Rgb});

    Dump msbPixels = trueColor32();
    msbPixels.pixelsMsbFirst = true;
    cases.push_back({"PixelsMsbFirst", msbPixels, kTrueColor32Rgb});

    // 5-6-5: full channels widen to 255, a half channel repeats its bits.
    Dump rgb565;
    rgb565.bitsPerPixel = 16;
    rgb565.depth = 16;
    rgb565.red = 0xf800;
    rgb565.green = 0x07e0;
    rgb565.blue = 0x001f;
    rgb565.pixelsMsbFirst = true;
    rgb565.pixels = {0xf800, 0x07e0, 0x001f, 0x8000, 0xffff, 0x0000};
    cases.push_back(
        {"Rgb565", rgb565, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {132, 0, 0}, {255, 255, 255}, {0, 0, 0}}});

    Dump indexed;
    indexed.bitsPerPixel = 8;
    indexed.depth = 8;
    indexed.visualClass = 3;  // PseudoColor
    indexed.red = indexed.green = indexed.blue = 0;
    indexed.colors = {{0, 0, 0, 0}, {1, 0xffff, 0x8000, 0x0000}, {7, 0x1200, 0x3400, 0x5600}};
    indexed.pixels = {1, 7, 0, 0, 1, 7};
    cases.push_back({"PseudoColor8",
                     indexed,
                     {{255, 128, 0}, {0x12, 0x34, 0x56}, {0, 0, 0}, {0, 0, 0}, {255, 128, 0}, {0x12, 0x34, 0x56}}});
    // The same values as the dongle's 3-3-2 palette shows them.
    indexed.pixels = {0xE0, 0x1C, 0x03, 0x00, 0xFF, 0x49};
    cases.push_back({"PseudoColor8ThroughTheDonglePalette",
                     indexed,
                     {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}, {255, 255, 255}, {72, 72, 85}},
                     xwd::Indexed::DonglePalette});
    return cases;
}

class XwdDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(XwdDecode, GivesThePixelsAsRgb) {
    const DecodeCase& c = GetParam();
    emu::Image image;
    std::string error;
    ASSERT_TRUE(xwd::decode(c.dump.bytes(), image, &error, c.indexed)) << error;
    // A wrong size ends the test here, because the loop below uses the decoded size to index the
    // expected pixels.
    ASSERT_EQ(image.width, c.dump.width);
    ASSERT_EQ(image.height, c.dump.height);
    for (int i = 0; i < image.width * image.height; ++i) {
        const emu::Rgb got = image.at(i % image.width, i / image.width);
        const emu::Rgb want = c.expected[size_t(i)];
        EXPECT_TRUE(got == want) << "pixel " << i << ": " << int(got.r) << "," << int(got.g) << "," << int(got.b);
    }
}

// The case names become part of the test names, so googletest needs them unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, XwdDecode, testing::ValuesIn(decodeCases()),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(XwdDecode, RefusesWhatItCannotRead) {
    const std::vector<uint8_t> good = trueColor32().bytes();
    // Two of the three bytes are row padding; the third belongs to the last pixel, so pixel data
    // is really short.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 3);
    std::vector<uint8_t> badVersion = good;
    // The version is the second 4-byte field, here high byte first, so byte 7 holds its low byte.
    badVersion[7] = 6;
    Dump xy = trueColor32();
    xy.format = 1;  // XYPixmap
    // The 40 zero bytes are shorter than the 100 bytes of fixed header fields. A new image in each
    // turn shows that a refusal leaves no partial picture behind.
    for (const auto& file : {truncated, badVersion, xy.bytes(), std::vector<uint8_t>(40, 0)}) {
        emu::Image image;
        std::string error;
        EXPECT_FALSE(xwd::decode(file, image, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(image.empty());
    }
}

emu::Image filled(int w, int h, emu::Rgb c) {
    emu::Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.set(x, y, c);
    return image;
}

TEST(XwdCompare, FindsTheDifferingPixelsAndTheirBox) {
    const emu::Image screen = filled(8, 6, {10, 20, 30});
    emu::Image monitor = screen;
    xwd::CompareOptions options;
    EXPECT_TRUE(xwd::compare(screen, monitor, options).same());

    monitor.set(2, 1, {10, 20, 33});
    monitor.set(5, 4, {0, 0, 0});
    xwd::CompareResult r = xwd::compare(screen, monitor, options);
    EXPECT_EQ(r.compared, 48);
    EXPECT_EQ(r.differing, 2);
    // The black pixel is off by 10, 20 and 30; the largest channel counts, not the sum.
    EXPECT_EQ(r.maxDelta, 30);
    EXPECT_EQ(r.x1, 2);
    EXPECT_EQ(r.y1, 1);
    EXPECT_EQ(r.x2, 6);
    EXPECT_EQ(r.y2, 5);

    options.tolerance = 3;  // the small difference passes, the large one not
    EXPECT_EQ(xwd::compare(screen, monitor, options).differing, 1);

    // The box covers columns 4-5 and rows 3-4, which removes (5, 4) and leaves 48 - 4 = 44 pixels.
    // same() also depends on the tolerance still being 3, since (2, 1) stays in the comparison.
    options.excluded.push_back({4, 3, 2, 2});  // e.g. where the cursor is drawn
    r = xwd::compare(screen, monitor, options);
    EXPECT_TRUE(r.same());
    EXPECT_EQ(r.compared, 44);
}

TEST(XwdCompare, PlacesTheScreenOnTheMonitor) {
    // A 4 x 2 screen centred on a 7 x 5 monitor lands at (1, 1).
    emu::Image screen = filled(4, 2, {1, 2, 3});
    screen.set(0, 0, {9, 9, 9});
    emu::Image monitor = filled(7, 5, {0, 0, 0});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) monitor.set(x + 1, y + 1, screen.at(x, y));
    xwd::CompareOptions options;
    EXPECT_TRUE(xwd::compare(screen, monitor, options).same());

    options.offsetGiven = true;  // one pixel off: the marked corner no longer matches
    options.offsetX = 2;
    options.offsetY = 1;
    // Screen pixel (0, 0) now meets monitor pixel (2, 1), which holds {1, 2, 3} instead of {9, 9,
    // 9}.
    EXPECT_FALSE(xwd::compare(screen, monitor, options).same());

    // A screen larger than the monitor: only the part on it counts.
    options.offsetX = -1;
    options.offsetY = -1;
    // The arguments are swapped: the 7 x 5 picture is the screen and its pixel (1, 1) lands on (0,
    // 0), so 4 * 2 = 8 pixels have a counterpart.
    const xwd::CompareResult r = xwd::compare(monitor, screen, options);
    EXPECT_EQ(r.compared, 8);
}

TEST(XwdCompare, ArgumentsParse) {
    int x = 0, y = 0;
    EXPECT_TRUE(xwd::parsePoint("12,-3", x, y));
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, -3);
    xwd::Box b;
    EXPECT_TRUE(xwd::parseBox("1,2,30,40", b));
    EXPECT_EQ(b.w, 30);
    // A box needs all four numbers and refuses a negative size, while a point may be negative but
    // must have no trailing text.
    EXPECT_FALSE(xwd::parseBox("1,2,30", b));
    EXPECT_FALSE(xwd::parseBox("1,2,-3,4", b));
    EXPECT_FALSE(xwd::parsePoint("1,2x", x, y));
}

}  // namespace
