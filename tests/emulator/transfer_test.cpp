// SPDX-License-Identifier: MIT
// Transfer headers and their data stream on endpoint 2: pixel formats,
// addresses, line pitch, chunking and scaling.
#include "EmuTestSupport.h"

namespace emutest {
namespace {

using TransferTest = DongleTest;

// One pixel of each source format and the memory pixel it becomes (blue,
// green, red).
struct FormatCase {
    const char* name;
    uint8_t code;
    Bytes source;  // two pixels
    emu::Rgb first, second;
};

const FormatCase kFormats[] = {
    {"32-bit", 0x0E, {0x10, 0x20, 0x30, 0xFF, 0x01, 0x02, 0x03, 0x00}, {0x30, 0x20, 0x10}, {0x03, 0x02, 0x01}},
    {"24-bit", 0x00, {0x10, 0x20, 0x30, 0x01, 0x02, 0x03}, {0x30, 0x20, 0x10}, {0x03, 0x02, 0x01}},
    {"24-bit red first", 0x08, {0x10, 0x20, 0x30, 0x01, 0x02, 0x03}, {0x10, 0x20, 0x30}, {0x01, 0x02, 0x03}},
    // 0xF800 pure red, 0x07E0 pure green (little-endian)
    {"16-bit 5-6-5", 0x04, {0x00, 0xF8, 0xE0, 0x07}, {0xFF, 0, 0}, {0, 0xFF, 0}},
    // 3-3-2 palette: 0xE0 red, 0x03 blue
    {"8-bit palette", 0x00, {0xE0, 0x03}, {0xFF, 0, 0}, {0, 0, 0xFF}},
    // BT.601: Y=235 white, Y=16 black, neutral chroma
    {"YUY2 grey levels", 0x8A, {235, 128, 16, 128}, {0xFF, 0xFF, 0xFF}, {0, 0, 0}},
    // Y=81 U=90 V=240 is red
    {"YUY2 colour", 0x8A, {81, 90, 81, 240}, {0xFF, 0, 0}, {0xFF, 0, 0}},
};

TEST_F(TransferTest, EveryFormatLandsAsThreeBytePixelsAtTheHeaderAddress) {
    ASSERT_EQ(write(3, formatList(800, 600, 0x0E)), 13);
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        dongle.fillMemory(0xAA);
        // Block at (10, 20) in an 800-pixel-wide frame: 20 x 2400 + 30.
        const uint32_t address = 48030;
        transfer({address, 2, 1, 2, 1, 0x4000, 0x4000, c.code, uint32_t(c.source.size())}, c.source);
        EXPECT_EQ(dongle.pixel(address), c.first);
        EXPECT_EQ(dongle.pixel(address + 3), c.second);
        EXPECT_EQ(dongle.memory(address + 6, 1), Bytes{0xAA}) << "nothing past the block";
        EXPECT_EQ(dongle.memory(address - 1, 1), Bytes{0xAA}) << "nothing before it";
        EXPECT_EQ(dongle.pendingDataBytes(), 0u);
    }
    EXPECT_EQ(dongle.stats().transfersDone, std::size(kFormats));
}

TEST_F(TransferTest, MemoryPixelsAreBlueGreenRed) {
    transfer({0, 1, 1, 1, 1, 0x4000, 0x4000, 0x0E, 4}, {0x11, 0x22, 0x33, 0x44});
    EXPECT_EQ(dongle.memory(0, 3), (Bytes{0x11, 0x22, 0x33}));
}

// Lines of a block are one memory line apart: the mode width x 3, or the
// target width x 3 before a mode width is set.
TEST_F(TransferTest, LinesLieOneModeLineApart) {
    const Bytes block{1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0, 4, 4, 4, 0};  // 2 x 2, 32-bit
    transfer({300, 2, 2, 2, 2, 0x4000, 0x4000, 0x0E, 16}, block);
    EXPECT_EQ(dongle.pixel(300 + 6), (emu::Rgb{3, 3, 3})) << "no mode yet: pitch of the target width";

    ASSERT_EQ(write(3, formatList(640, 480, 0x0E)), 13);
    transfer({300, 2, 2, 2, 2, 0x4000, 0x4000, 0x0E, 16}, block);
    EXPECT_EQ(dongle.pixel(300 + 1920), (emu::Rgb{3, 3, 3}));
    EXPECT_EQ(dongle.pixel(300 + 1923), (emu::Rgb{4, 4, 4}));
}

// The data stream may be cut anywhere, the header included.
TEST_F(TransferTest, AnyChunkingGivesTheSameMemory) {
    ASSERT_EQ(write(3, formatList(64, 64, 0x0E)), 13);
    Bytes stream = transferHeader({0, 64, 64, 64, 64, 0x4000, 0x4000, 0x0E, 64 * 64 * 4});
    for (int i = 0; i < 64 * 64 * 4; ++i) stream.push_back(uint8_t(i * 7 + i / 256));
    const std::vector<size_t> chunkings[] = {{stream.size()}, {1}, {5, 16, 1000}, {21, 65536}, {7, 3}};
    Bytes expected;
    for (const auto& pieces : chunkings) {
        SCOPED_TRACE(testing::PrintToString(pieces));
        dongle.fillMemory(0);
        writeChunked(stream, pieces);
        Bytes got = dongle.memory(0, 64 * 64 * 3);
        if (expected.empty()) expected = got;
        EXPECT_EQ(got, expected);
    }
    EXPECT_EQ(expected[3 * 65], stream[21 + 4 * 65]) << "pixel (1, 1), blue";
}

TEST_F(TransferTest, HeadersFollowEachOtherInOneStream) {
    Bytes stream = transferHeader({0, 1, 1, 1, 1, 0x4000, 0x4000, 0x0E, 4});
    for (uint8_t b : {0x01, 0x02, 0x03, 0x00}) stream.push_back(b);
    Bytes empty = transferHeader({30, 0, 0, 0, 0, 0x4000, 0x4000, 0x0E, 0});  // announces no data
    stream.insert(stream.end(), empty.begin(), empty.end());
    Bytes second = transferHeader({3, 1, 1, 1, 1, 0x4000, 0x4000, 0x0E, 4});
    stream.insert(stream.end(), second.begin(), second.end());
    for (uint8_t b : {0x04, 0x05, 0x06, 0x00}) stream.push_back(b);
    ASSERT_EQ(write(2, stream), int(stream.size()));
    EXPECT_EQ(dongle.pixel(0), (emu::Rgb{3, 2, 1}));
    EXPECT_EQ(dongle.pixel(3), (emu::Rgb{6, 5, 4}));
    EXPECT_EQ(dongle.stats().transferHeaders, 3u);
    EXPECT_EQ(dongle.stats().transfersDone, 3u);
}

TEST_F(TransferTest, ALineIsWrittenOnceItsDataIsComplete) {
    ASSERT_EQ(write(3, formatList(4, 4, 0x0E)), 13);
    dongle.fillMemory(0xAA);
    ASSERT_EQ(write(2, transferHeader({0, 4, 2, 4, 2, 0x4000, 0x4000, 0x0E, 32})), 21);
    ASSERT_EQ(write(2, Bytes(20, 0x01)), 20);  // one line and a pixel
    EXPECT_EQ(dongle.pendingDataBytes(), 12u);
    EXPECT_EQ(dongle.pixel(9), (emu::Rgb{1, 1, 1}));
    EXPECT_EQ(dongle.pixel(12), (emu::Rgb{0xAA, 0xAA, 0xAA})) << "second line not complete yet";
}

// Scale fields: source size x 16384 / target size.
TEST_F(TransferTest, ScaleFieldsStretchOrShrinkToTheTarget) {
    ASSERT_EQ(write(3, formatList(8, 8, 0x0E)), 13);
    auto bgrx = [](std::initializer_list<uint8_t> values) {
        Bytes b;
        for (uint8_t v : values) b.insert(b.end(), {v, v, v, 0});
        return b;
    };
    struct Case {
        const char* name;
        Header header;
        Bytes source;
        std::vector<uint8_t> expected;  // target pixels row by row (grey levels)
    };
    const Case cases[] = {
        {"2x2 doubled to 4x4",
         {0, 2, 2, 4, 4, 0x2000, 0x2000, 0x0E, 16},
         bgrx({1, 2, 3, 4}),
         {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}},
        {"4x2 halved to 2x1", {0, 4, 2, 2, 1, 0x8000, 0x8000, 0x0E, 32}, bgrx({1, 2, 3, 4, 5, 6, 7, 8}), {1, 3}},
        {"3x1 to 2x1 at 1.5", {0, 3, 1, 2, 1, 0x6000, 0x4000, 0x0E, 12}, bgrx({1, 2, 3}), {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dongle.fillMemory(0);
        transfer(c.header, c.source);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            uint32_t x = uint32_t(i % c.header.dstWidth), y = uint32_t(i / c.header.dstWidth);
            EXPECT_EQ(dongle.pixel(y * 24 + x * 3).r, c.expected[i]) << "target pixel " << x << "," << y;
        }
        EXPECT_EQ(dongle.pixel(c.header.dstWidth * 3).r, 0) << "nothing right of the target";
    }
}

TEST_F(TransferTest, SelectingTheConfigurationDropsATransferCutShort) {
    ASSERT_EQ(write(2, transferHeader({0, 4, 1, 4, 1, 0x4000, 0x4000, 0x0E, 16})), 21);
    ASSERT_EQ(write(2, Bytes(8, 0x01)), 8);
    EXPECT_EQ(dongle.pendingDataBytes(), 8u);
    ASSERT_EQ(usb_set_configuration(handle, 1), 0);
    EXPECT_EQ(dongle.pendingDataBytes(), 0u);
    transfer({3, 1, 1, 1, 1, 0x4000, 0x4000, 0x0E, 4}, {9, 9, 9, 0});
    EXPECT_EQ(dongle.pixel(3), (emu::Rgb{9, 9, 9})) << "the next header is a header again";
}

TEST_F(TransferTest, DataWithoutAHeaderIsDropped) {
    ASSERT_EQ(write(2, Bytes{0x01, 0x02, 0x03}), 3);
    EXPECT_EQ(dongle.stats().protocolErrors, 1u);
    transfer({0, 1, 1, 1, 1, 0x4000, 0x4000, 0x0E, 4}, {7, 7, 7, 0});
    EXPECT_EQ(dongle.pixel(0), (emu::Rgb{7, 7, 7}));
}

// Memory ends past the reach of a header address: lines of a block that
// runs over its end are dropped.
TEST_F(TransferTest, LinesPastTheEndOfMemoryAreDropped) {
    ASSERT_EQ(write(3, formatList(1920, 1200, 0x0E)), 13);
    const uint32_t top = 0xFFFFFD;
    const uint32_t lastFitting = (emu::kMemorySize - 3 - top) / 5760;
    transfer({top, 1, 700, 1, 700, 0x4000, 0x4000, 0x0E, 2800}, Bytes(2800, 0x5A));
    EXPECT_EQ(dongle.pixel(top + lastFitting * 5760), (emu::Rgb{0x5A, 0x5A, 0x5A}));
    EXPECT_EQ(dongle.stats().transfersDone, 1u);
}

// Memory past the scanned-out frame holds the overlay buffers: a header
// whose block ends there is counted, one ending on the frame's last pixel
// is not.
TEST_F(TransferTest, BlocksReachingPastTheFrameAreCounted) {
    transfer({640 * 3 * 480, 2, 2, 2, 2, 0x4000, 0x4000, 0x0E, 16}, Bytes(16, 1));
    EXPECT_EQ(dongle.stats().pastFrameHeaders, 0u) << "no frame is scanned out before a mode";
    ASSERT_EQ(write(3, formatList(640, 480, 0x0E)), 13);
    struct Case {
        int x, y;
        uint64_t counted;
    };
    const Case cases[] = {{638, 478, 0}, {0, 0, 0}, {638, 479, 1}, {0, 480, 2}, {639, 478, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        transfer({uint32_t(c.y * 1920 + c.x * 3), 2, 2, 2, 2, 0x4000, 0x4000, 0x0E, 16}, Bytes(16, 1));
        EXPECT_EQ(dongle.stats().pastFrameHeaders, c.counted);
    }
}

}  // namespace
}  // namespace emutest
