// SPDX-License-Identifier: MIT
// Byte layouts of the dongle's messages and register lists, without USB.
#include <gtest/gtest.h>

#include "dongle/wire.h"
#include "modes/zv_mode_lists.h"
#include "modes/zv_mode_table.h"
#include "modes/zv_timing_table.h"
#include "tests/support/bytes.h"

namespace {

struct MessageCase {
    const char* name;
    Bytes actual;
    const char* expected;
};

Bytes registerWrite(uint16_t a, uint8_t v) {
    return built([&](uint8_t* b) { return int(wire::putRegisterWrite(b, a, v) - b); });
}
Bytes registerRead(uint16_t a) {
    return built([&](uint8_t* b) { return int(wire::putRegisterRead(b, a) - b); });
}
Bytes header(const wire::TransferHeader& h) {
    return built([&](uint8_t* b) { return int(wire::putTransferHeader(b, h) - b); });
}
Bytes clockList(unsigned index) {
    return built([&](uint8_t* b) { return modes::putClockList(b, *modes::findTimingGroup(index)); });
}
Bytes timingList(unsigned index, bool pulse) {
    return built([&](uint8_t* b) { return modes::putTimingList(b, *modes::findTimingGroup(index), pulse); });
}
Bytes formatList(unsigned index) {
    const modes::ModeInfo& m = *modes::findMode(index);
    return built([&](uint8_t* b) { return modes::putFormatList(b, m.modeWidth, m.modeHeight, m.pixelFormat); });
}
Bytes overlayBuffers(unsigned index) {
    const modes::ModeInfo& m = *modes::findMode(index);
    return built([&](uint8_t* b) { return modes::putOverlayBufferList(b, m.modeWidth, m.modeHeight); });
}

// 28 x 2 block at (10, 20), 32-bit pixels, line pitch 2400: address 48030.
wire::TransferHeader exampleHeader() {
    wire::TransferHeader h;
    h.address = 20 * 2400 + 10 * 3;
    h.srcWidth = h.dstWidth = 28;
    h.srcHeight = h.dstHeight = 2;
    h.code = wire::pixelFormatInfo(2).headerCode;
    h.length = 28 * 2 * 4;
    return h;
}

TEST(Wire, MessagesMatchTheirBytes) {
    const MessageCase cases[] = {
        {"register write 0xFCB0 = 0x20", registerWrite(0xFCB0, 0x20), "02 00 01 FC B0 20"},
        {"register read 0xFC01", registerRead(0xFC01), "05 01 FC"},
        {"EDID request", built([](uint8_t* b) { return int(wire::putEdidRequest(b) - b); }), "23 00 00 00"},
        {"transfer header", header(exampleHeader()), "11 9E BB 00 00 1C 00 02 00 1C 00 02 00 00 40 00 40 0E E0 00 00"},
        {"clock list of index 0", clockList(0),
         "04 1A 00 F0 01 F1 14 F2 01 F3 01 F4 01 F6 0A F7 15 F5 00 4C 00 4D 80 4E 00 4F 80 4B 07"},
        {"timing list of index 0", timingList(0, false),
         "04 2A 00 A4 39 A3 86 28 01 28 00 32 00 59 01 59 00 34 00 C4 7F C5 02 C6 2C C7 5F "
         "CE 1F CF 03 C8 DF C9 01 CA 20 CB 01 CC 0C CD 02 6F 03"},
        {"timing list of index 0 with the pulse", timingList(0, true),
         "04 2C 00 A4 39 A3 87 A3 86 28 01 28 00 32 00 59 01 59 00 34 00 C4 7F C5 02 C6 2C C7 5F "
         "CE 1F CF 03 C8 DF C9 01 CA 20 CB 01 CC 0C CD 02 6F 03"},
        {"format list of index 22 (1024 x 768, 32 bpp)", formatList(22),
         "04 12 00 40 00 41 40 42 00 43 40 36 00 37 04 38 00 39 03 34 0E"},
        {"format list of index 8 (800 x 600, 8 bpp)", formatList(8),
         "04 12 00 40 00 41 40 42 00 43 40 36 20 37 03 38 58 39 02 34 04"},
        {"format list of index 68 (display 1408 wide)", formatList(68),
         "04 12 00 40 00 41 40 42 00 43 40 36 80 37 05 38 1A 39 04 34 04"},
        {"overlay buffers of index 0 (S = 921600)", overlayBuffers(0),
         "22 08 FB 65 01 FB 62 00 FB 63 84 FB 64 03 FB 65 02 FB 62 00 FB 63 08 FB 64 07"},
        {"overlay buffers of index 22 (S = 2359296)", overlayBuffers(22),
         "22 08 FB 65 01 FB 62 00 FB 63 00 FB 64 09 FB 65 02 FB 62 00 FB 63 00 FB 64 12"},
    };
    for (const MessageCase& c : cases) EXPECT_EQ(hexText(c.actual), hexText(hex(c.expected))) << c.name;
}

TEST(Wire, HeaderFieldsKeepTheirLowBits) {
    wire::TransferHeader h;
    h.address = 0x12345678;  // 24 bits on the wire
    h.srcWidth = 0x1FFFF;    // 16 bits
    h.length = 0xAABBCCDD;
    const Bytes b = header(h);
    ASSERT_EQ(b.size(), size_t(wire::kTransferHeaderSize));
    EXPECT_EQ(hexText(Bytes(b.begin() + 1, b.begin() + 7)), "78 56 34 00 FF FF");
    EXPECT_EQ(hexText(Bytes(b.end() - 3, b.end())), "DD CC BB");
}

TEST(Wire, PixelFormatCodes) {
    struct {
        int format;
        uint8_t code;
        int bytes;
    } const cases[] = {{1, 0x08, 3}, {2, 0x0E, 4}, {3, 0x04, 2}, {4, 0x8A, 2},
                       {5, 0x00, 1}, {6, 0x00, 3}, {0, 0x00, 0}, {7, 0x00, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(wire::pixelFormatInfo(c.format).headerCode, c.code) << c.format;
        EXPECT_EQ(wire::pixelFormatInfo(c.format).bytesPerPixel, c.bytes) << c.format;
    }
}

TEST(Timing, PulseSetsBitZeroOfTheGroupsPllValue) {
    // 1920 x 1080 runs its PLL at 0x96.
    const Bytes list = timingList(84, true);
    EXPECT_EQ(hexText(Bytes(list.begin(), list.begin() + 9)), "04 2C 00 A4 39 A3 97 A3 96");
    EXPECT_EQ(list.size(), size_t(modes::kTimingListWithPulseSize));
}

TEST(Timing, GroupsByIndex) {
    struct {
        unsigned index;
        int width, height, refresh, pauseMs;
    } const cases[] = {
        {0, 640, 480, 60, 10},   {7, 640, 480, 75, 10},    {16, 1024, 768, 60, 15},
        {17, 1024, 768, 75, 10}, {25, 1280, 1024, 75, 10}, {27, 1280, 1024, 60, 10},
        {42, 1152, 864, 60, 10}, {66, 1376, 768, 60, 10},  {84, 1920, 1080, 60, 10},
    };
    for (const auto& c : cases) {
        const modes::TimingGroup* g = modes::findTimingGroup(c.index);
        ASSERT_NE(g, nullptr) << c.index;
        EXPECT_EQ(g->width, c.width) << c.index;
        EXPECT_EQ(g->height, c.height) << c.index;
        EXPECT_EQ(g->refreshHz, c.refresh) << c.index;
        EXPECT_EQ(g->pauseMs, c.pauseMs) << c.index;
    }
    for (unsigned index : {34u, 38u, 50u, 88u, 89u, 90u, 91u, 200u, 255u})
        EXPECT_EQ(modes::findTimingGroup(index), nullptr) << index;
}

TEST(ModeTable, SizesDepthsAndFormats) {
    struct {
        unsigned index;
        int modeWidth, frameWidth, height, bpp, format;
    } const cases[] = {
        {0, 640, 640, 480, 8, 5},      {4, 640, 640, 480, 24, 6},    {22, 1024, 1024, 768, 32, 2},
        {27, 1280, 1280, 1024, 24, 6}, {35, 320, 320, 240, 32, 2},   {62, 1360, 1360, 768, 24, 2},
        {66, 1366, 1366, 768, 24, 3},  {68, 1408, 1400, 1050, 8, 5}, {69, 1400, 1408, 1050, 16, 3},
        {70, 1408, 1408, 1050, 24, 3}, {88, 1920, 1920, 1200, 8, 5}, {91, 1920, 1920, 1200, 32, 2},
    };
    for (const auto& c : cases) {
        const modes::ModeInfo* m = modes::findMode(c.index);
        ASSERT_NE(m, nullptr) << c.index;
        EXPECT_EQ(m->modeWidth, c.modeWidth) << c.index;
        EXPECT_EQ(m->frameWidth, c.frameWidth) << c.index;
        EXPECT_EQ(m->modeHeight, c.height) << c.index;
        EXPECT_EQ(m->frameHeight, c.height) << c.index;
        EXPECT_EQ(m->bitsPerPixel, c.bpp) << c.index;
        EXPECT_EQ(m->pixelFormat, c.format) << c.index;
    }
    for (unsigned index : {29u, 30u, 31u, 34u, 38u, 42u, 46u, 50u, 54u, 58u, 92u, 200u, 255u})
        EXPECT_EQ(modes::findMode(index), nullptr) << index;
}

}  // namespace
