// SPDX-License-Identifier: MIT
// Pixel buffers: addressing, copy-out, masked painting and the storage rule.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pixel/PixelBuffer.h"
#include "tests/pipeline/TestRects.h"
#include "x15host/log.h"
#include "xsrv.h"

namespace {

PixelFormat formatOf(int bitsPerPixel) {
    PixelFormat f{};
    f.bitsPerPixel = bitsPerPixel;
    f.depth = bitsPerPixel == 32 ? 24 : bitsPerPixel;
    return f;
}

// A frame of w x h pixels at the given size; pixel i holds the value i + 1
// (truncated to the pixel size), so every pixel tells where it came from.
struct Frame {
    PixelFormat format;
    FullFramePixelBuffer pb{};
    Frame(int bitsPerPixel, int w, int h) : format(formatOf(bitsPerPixel)) {
        const size_t bytes = static_cast<size_t>(bitsPerPixel / 8) * w * h;
        auto* data = static_cast<uint8_t*>(Xalloc(bytes));
        FullFramePixelBufferInitA(&pb, &format, w, h, data);
        for (int i = 0; i < w * h; ++i) set(i, static_cast<uint32_t>(i + 1));
    }
    ~Frame() { FullFramePixelBufferFree(&pb); }
    size_t bytes() const { return static_cast<size_t>(format.bitsPerPixel / 8); }
    void set(int index, uint32_t v) { std::memcpy(pb.data + index * bytes(), &v, bytes()); }
    uint32_t at(int x, int y) const {
        uint32_t v = 0;
        std::memcpy(&v, pb.data + (static_cast<size_t>(y) * pb.width + x) * bytes(), bytes());
        return v;
    }
};

TEST(PixelBufferTest, RectsAndAddresses) {
    Frame f(32, 32, 16);
    EXPECT_EQ(f.pb.rectAt(&f.pb, 10, 20), (Rect{10, 20, 42, 36}));
    EXPECT_EQ(f.pb.fullRect(&f.pb), (Rect{0, 0, 32, 16}));
    EXPECT_EQ(f.pb.getFormat(&f.pb), &f.format);
    int stride = 0;
    EXPECT_EQ(f.pb.pixelsAt(&f.pb, Rect{3, 2, 5, 4}, &stride), f.pb.data + (2 * 32 + 3) * 4);
    EXPECT_EQ(stride, 32);

    PixelBuffer plain{};
    PixelBufferInit(&plain);
    EXPECT_EQ(plain.format, &plain.embeddedFormat);
}

TEST(PixelBufferTest, CopyOutHonoursTheDestinationStride) {
    struct Case {
        int outStride;
        std::vector<uint16_t> expected;  // 0xEEEE: untouched
    };
    // The 3 x 2 rectangle at (1, 1) of a 4 x 3 frame: values 6 7 8 / 10 11 12.
    const Case cases[] = {
        {0, {6, 7, 8, 10, 11, 12, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE}},
        {5, {6, 7, 8, 0xEEEE, 0xEEEE, 10, 11, 12, 0xEEEE, 0xEEEE}},
    };
    Frame f(16, 4, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outStride);
        std::vector<uint16_t> out(10, 0xEEEE);
        f.pb.copyOut(&f.pb, out.data(), Rect{1, 1, 4, 3}, c.outStride);
        EXPECT_EQ(out, c.expected);
    }
    std::vector<uint16_t> out(4, 0xEEEE);
    f.pb.copyOut(&f.pb, out.data(), Rect{1, 2, 4, 2}, 0);  // no rows
    EXPECT_EQ(out, std::vector<uint16_t>(4, 0xEEEE));
}

TEST(PixelBufferTest, MaskedPutClipsWithTheMaskOffset) {
    // A 10-pixel-wide image (two mask bytes per row) placed at (-2, -1) on a
    // 4 x 3 frame: image column u and row v land on frame pixel (u - 2, v - 1).
    const int imageW = 10, imageH = 3;
    std::vector<uint32_t> image(imageW * imageH);
    for (int i = 0; i < imageW * imageH; ++i) image[i] = 100 + i;
    // Row 0 lies above the frame; rows 1 and 2 land on frame rows 0 and 1.
    const uint8_t mask[] = {
        0xFF, 0xC0,  // all shown, but clipped away
        0x30, 0x40,  // columns 2, 3 and 9: frame x 0, 1 (column 9 is right of the frame)
        0x88, 0x00,  // columns 0 and 4: frame x -2 (clipped) and 2
    };
    struct Case {
        int bitsPerPixel;
        bool paints;
    };
    const Case cases[] = {{8, true}, {16, true}, {32, true}, {24, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitsPerPixel);
        Frame f(c.bitsPerPixel, 4, 3);
        Frame before(c.bitsPerPixel, 4, 3);
        // The image in the frame's pixel size.
        std::vector<uint8_t> pixels(image.size() * f.bytes());
        for (size_t i = 0; i < image.size(); ++i) std::memcpy(&pixels[i * f.bytes()], &image[i], f.bytes());
        f.pb.maskedPut(&f.pb, Rect{-2, -1, -2 + imageW, -1 + imageH}, pixels.data(), mask);

        const auto truncated = [&](uint32_t v) { return c.bitsPerPixel == 8 ? v & 0xFF : v; };
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                uint32_t expected = before.at(x, y);
                if (c.paints && y == 0 && (x == 0 || x == 1)) expected = truncated(100 + 1 * imageW + x + 2);
                if (c.paints && y == 1 && x == 2) expected = truncated(100 + 2 * imageW + 4);
                EXPECT_EQ(f.at(x, y), expected) << "pixel " << x << "," << y;
            }
    }
}

TEST(PixelBufferTest, MaskedPutWithEmptyMaskOrOutsideChangesNothing) {
    Frame f(32, 4, 3);
    Frame before(32, 4, 3);
    const uint32_t pixels[4] = {9, 9, 9, 9};
    const uint8_t none[2] = {0, 0};
    const uint8_t all[2] = {0xFF, 0xFF};
    f.pb.maskedPut(&f.pb, Rect{0, 0, 2, 2}, pixels, none);
    f.pb.maskedPut(&f.pb, Rect{4, 0, 6, 2}, pixels, all);
    f.pb.maskedPut(&f.pb, Rect{-2, 0, 0, 2}, pixels, all);
    EXPECT_EQ(std::memcmp(f.pb.data, before.pb.data, 4 * 3 * 4), 0);
}

TEST(ManagedPixelBufferTest, StorageGrowsButNeverShrinks) {
    PixelFormat format = formatOf(32);
    ManagedPixelBuffer pb{};
    ManagedPixelBufferInit(&pb);
    pb.format = &format;

    pb.resize(&pb, 0, 0);  // no storage needed: none allocated
    EXPECT_EQ(pb.data, nullptr);
    EXPECT_EQ(pb.dataSize, 0u);

    struct Step {
        int w, h;
        uint32_t dataSize;
        bool sameStorage;
    };
    const Step steps[] = {
        {64, 64, 64 * 64 * 4, false}, {32, 32, 64 * 64 * 4, true}, {64, 64, 64 * 64 * 4, true},
        {65, 64, 65 * 64 * 4, false}, {0, 0, 65 * 64 * 4, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        const uint8_t* before = pb.data;
        if (pb.data) std::memset(pb.data, 0x5A, pb.dataSize);
        pb.resize(&pb, s.w, s.h);
        EXPECT_EQ(pb.width, s.w);
        EXPECT_EQ(pb.height, s.h);
        EXPECT_EQ(pb.dataSize, s.dataSize);
        EXPECT_EQ(pb.dataLength(&pb), static_cast<uint32_t>(s.w * s.h * 4));
        ASSERT_NE(pb.data, nullptr);
        if (s.sameStorage) {
            EXPECT_EQ(pb.data, before);
            EXPECT_EQ(pb.data[0], 0x5A);  // contents stay
        }
    }

    // checkDataSize applies the same rule to a size set directly.
    pb.width = 100;
    pb.height = 100;
    checkDataSize(&pb);
    EXPECT_EQ(pb.dataSize, 100u * 100 * 4);
    ManagedPixelBufferFree(&pb);
    EXPECT_EQ(pb.data, nullptr);
    EXPECT_EQ(pb.dataSize, 0u);
}

TEST(ManagedPixelBufferTest, SizeThatCannotBeStoredLeavesAnEmptyBuffer) {
    PixelFormat format = formatOf(32);
    ManagedPixelBuffer pb{};
    ManagedPixelBufferInitA(&pb, &format, 8, 8);  // every slot is filled
    checkDataSize(&pb);
    ASSERT_EQ(pb.dataSize, 8u * 8 * 4);

    const struct { int w, h; } sizes[] = {{70000, 70000}, {-4, 10}};
    for (const auto& s : sizes) {
        x15host::clearLog();
        pb.resize(&pb, s.w, s.h);
        EXPECT_EQ(pb.data, nullptr);
        EXPECT_EQ(pb.dataSize, 0u);
        EXPECT_EQ(pb.width, 0);
        EXPECT_EQ(pb.height, 0);
        EXPECT_EQ(pb.dataLength(&pb), 0u);
        EXPECT_EQ(x15host::logCount("KVQ: resize: out of memory"), 1);
    }
    ManagedPixelBufferFree(&pb);
}

}  // namespace
