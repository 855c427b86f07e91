// SPDX-License-Identifier: MIT
// EDID decoding of ravixctl: fields of a made-up monitor, checksums, and
// input that is short or nonsense.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <vector>

#include "tools/edid.h"

namespace {

using Block = std::array<uint8_t, 512>;

void fixChecksum(uint8_t* block) {
    unsigned sum = 0;
    for (size_t i = 0; i < 127; ++i) sum += block[i];
    block[127] = uint8_t(256 - (sum & 0xFF));
}

// An EDID 1.3 monitor "ABC" 0x1234, 1280 x 1024 at 60 Hz preferred, named
// "TEST MONITOR", with three standard timings.
Block exampleEdid() {
    Block e{};
    const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(header, header + 8, e.begin());
    const unsigned id = (1u << 10) | (2u << 5) | 3u;  // A B C
    e[8] = uint8_t(id >> 8);
    e[9] = uint8_t(id);
    e[10] = 0x34;
    e[11] = 0x12;
    e[12] = 7;
    e[16] = 12;  // week
    e[17] = 18;  // 2008
    e[18] = 1;
    e[19] = 3;
    const uint8_t standard[16] = {0x81, 0x80,  // 1280 x 1024 @ 60 (5:4)
                                  0x61, 0x4F,  // 1024 x 768 @ 75 (4:3)
                                  0x81, 0xC0,  // 1280 x 720 @ 60 (16:9)
                                  0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01};
    std::copy(standard, standard + 16, e.begin() + 38);
    // 108 MHz, 1280 + 408 blank, 1024 + 42 blank.
    const uint8_t dtd[18] = {0x30, 0x2A, 0x00, 0x98, 0x51, 0x00, 0x2A, 0x40, 0x30,
                             0x70, 0x13, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1E};
    std::copy(dtd, dtd + 18, e.begin() + 54);
    const char name[] = "TEST MONITOR\n";
    uint8_t* d = &e[72];
    d[3] = 0xFC;
    for (size_t i = 0; i < 13; ++i) d[5 + i] = uint8_t(name[i]);
    fixChecksum(e.data());
    return e;
}

TEST(Edid, DecodesTheMonitor) {
    const Block e = exampleEdid();
    edid::Info info;
    ASSERT_TRUE(edid::decode(e.data(), e.size(), &info));
    EXPECT_TRUE(info.headerValid);
    EXPECT_TRUE(info.checksumValid);
    EXPECT_EQ(info.manufacturer, "ABC");
    EXPECT_EQ(info.productCode, 0x1234);
    EXPECT_EQ(info.serialNumber, 7u);
    EXPECT_EQ(info.year, 2008);
    EXPECT_EQ(info.monitorName, "TEST MONITOR");
    ASSERT_TRUE(info.hasPreferredMode);
    EXPECT_EQ(info.preferredMode.hActive, 1280);
    EXPECT_EQ(info.preferredMode.vActive, 1024);
    EXPECT_EQ(info.preferredMode.pixelClockKHz, 108000);
    EXPECT_NEAR(info.preferredMode.refreshHz, 60.02, 0.01);
    ASSERT_EQ(info.standardTimings.size(), 3u);
    const int expected[3][3] = {{1280, 1024, 60}, {1024, 768, 75}, {1280, 720, 60}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(info.standardTimings[i].width, expected[i][0]) << i;
        EXPECT_EQ(info.standardTimings[i].height, expected[i][1]) << i;
        EXPECT_EQ(info.standardTimings[i].refreshHz, expected[i][2]) << i;
    }
    const std::string text = edid::describe(info);
    EXPECT_NE(text.find("manufacturer: ABC\n"), std::string::npos) << text;
    EXPECT_NE(text.find("preferred mode: 1280x1024 @ 60.02 Hz"), std::string::npos) << text;
    EXPECT_NE(text.find("  1024x768 @ 75 Hz\n"), std::string::npos) << text;
}

TEST(Edid, ChecksumsOfTheBlocksPresent) {
    struct {
        const char* name;
        int extensions;  // byte 126
        int poke;        // byte set to 1 after the base checksum was fixed; -1: none
        bool valid;
        int badBlock;
    } const cases[] = {
        {"intact", 0, -1, true, -1},
        {"base block byte changed", 0, 20, false, 0},
        {"announced extension with a bad sum", 1, 130, false, 1},
        {"bytes after the announced blocks are not checked", 0, 130, true, -1},
    };
    for (const auto& c : cases) {
        Block e = exampleEdid();
        e[126] = uint8_t(c.extensions);
        fixChecksum(e.data());
        if (c.poke >= 0) e[size_t(c.poke)] = 1;
        edid::Info info;
        ASSERT_TRUE(edid::decode(e.data(), e.size(), &info)) << c.name;
        EXPECT_EQ(info.checksumValid, c.valid) << c.name;
        EXPECT_EQ(info.badChecksumBlock, c.badBlock) << c.name;
    }
}

// The example with its physical size, the image size of its timing, range
// limits and a CTA-861 extension block holding one more detailed timing.
Block exampleWithExtension() {
    Block e = exampleEdid();
    e[21] = 38;  // cm
    e[22] = 30;
    e[54 + 12] = 0x78;  // 376 x 301 mm
    e[54 + 13] = 0x2D;
    e[54 + 14] = 0x11;
    const uint8_t range[18] = {0, 0, 0, 0xFD, 0, 56, 76, 30, 82, 14, 0, 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
    std::copy(range, range + 18, e.begin() + 90);
    e[126] = 1;
    fixChecksum(e.data());
    uint8_t* cta = &e[128];
    cta[0] = 0x02;
    cta[1] = 3;
    cta[2] = 4;  // detailed timings right after the header: no data blocks
    // 1920 x 1080 interlaced at 74.25 MHz: fields of 540 + 22 lines, 2200
    // pixels a line; digital separate sync, horizontal +, vertical -.
    const uint8_t dtd[18] = {0x01, 0x1D, 0x80, 0x18, 0x71, 0x1C, 0x16, 0x20, 0x58,
                             0x2C, 0x25, 0x00, 0xC4, 0x8E, 0x21, 0x00, 0x00, 0x9A};
    std::copy(dtd, dtd + 18, cta + 4);
    fixChecksum(cta);
    return e;
}

TEST(Edid, TimingsRangeLimitsAndSize) {
    const Block e = exampleWithExtension();
    edid::Info info;
    ASSERT_TRUE(edid::decode(e.data(), e.size(), &info));
    EXPECT_TRUE(info.checksumValid);
    EXPECT_EQ(info.widthCm, 38);
    EXPECT_EQ(info.heightCm, 30);
    ASSERT_EQ(info.detailedTimings.size(), 2u);

    const edid::DetailedTiming& base = info.detailedTimings[0];
    EXPECT_EQ(base.block, 0);
    EXPECT_EQ(base.hFrontPorch, 48);
    EXPECT_EQ(base.hSync, 112);
    EXPECT_EQ(base.vFrontPorch, 1);
    EXPECT_EQ(base.vSync, 3);
    EXPECT_EQ(base.widthMm, 376);
    EXPECT_EQ(base.heightMm, 301);
    EXPECT_FALSE(base.interlaced);
    EXPECT_TRUE(base.hSyncKnown && base.hSyncPositive && base.vSyncKnown && base.vSyncPositive);
    EXPECT_NEAR(base.lineRateKHz, 63.98, 0.01);

    const edid::DetailedTiming& cta = info.detailedTimings[1];
    EXPECT_EQ(cta.block, 1);
    EXPECT_EQ(cta.pixelClockKHz, 74250);
    EXPECT_EQ(cta.hActive, 1920);
    EXPECT_EQ(cta.hBlank, 280);
    EXPECT_EQ(cta.vActive, 540);
    EXPECT_EQ(cta.vBlank, 22);
    EXPECT_EQ(cta.hFrontPorch, 88);
    EXPECT_EQ(cta.hSync, 44);
    EXPECT_EQ(cta.vFrontPorch, 2);
    EXPECT_EQ(cta.vSync, 5);
    EXPECT_EQ(cta.widthMm, 708);
    EXPECT_EQ(cta.heightMm, 398);
    EXPECT_TRUE(cta.interlaced);
    EXPECT_TRUE(cta.hSyncPositive);
    EXPECT_FALSE(cta.vSyncPositive);

    const edid::RangeLimits& r = info.rangeLimits;
    ASSERT_TRUE(r.present);
    EXPECT_EQ(r.minVerticalHz, 56);
    EXPECT_EQ(r.maxVerticalHz, 76);
    EXPECT_EQ(r.minHorizontalKHz, 30);
    EXPECT_EQ(r.maxHorizontalKHz, 82);
    EXPECT_EQ(r.maxPixelClockMHz, 140);

    const std::string text = edid::describe(info);
    for (const char* line :
         {"physical size: 38 x 30 cm\n", "  1280x1024 @ 60.02 Hz, 63.98 kHz, 108.00 MHz, image 376 x 301 mm\n",
          "    horizontal: 48 front porch, 112 sync, 248 back porch, sync +\n",
          "    vertical: 1 front porch, 3 sync, 38 back porch, sync +\n",
          "  1920x1080 interlaced @ 60.05 Hz, 33.75 kHz, 74.25 MHz, image 708 x 398 mm (extension "
          "block 1)\n",
          "    vertical: 2 front porch, 5 sync, 15 back porch, sync -\n",
          "range limits: 56-76 Hz vertical, 30-82 kHz horizontal, pixel clock up to 140 MHz\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
}

// EDID 1.4 range limits reach past 255 through the flags of byte 4.
TEST(Edid, RangeLimitOffsets) {
    struct {
        uint8_t flags;
        int minV, maxV, minH, maxH;
    } const cases[] = {
        {0x00, 50, 100, 30, 90},  {0x02, 50, 355, 30, 90},   {0x03, 305, 355, 30, 90},
        {0x08, 50, 100, 30, 345}, {0x0C, 50, 100, 285, 345},
    };
    for (const auto& c : cases) {
        Block e = exampleEdid();
        const uint8_t range[18] = {0, 0, 0, 0xFD, c.flags, 50, 100, 30, 90, 0, 0, 0x0A};
        std::copy(range, range + 18, e.begin() + 90);
        fixChecksum(e.data());
        edid::Info info;
        ASSERT_TRUE(edid::decode(e.data(), e.size(), &info));
        EXPECT_EQ(info.rangeLimits.minVerticalHz, c.minV) << int(c.flags);
        EXPECT_EQ(info.rangeLimits.maxVerticalHz, c.maxV) << int(c.flags);
        EXPECT_EQ(info.rangeLimits.minHorizontalKHz, c.minH) << int(c.flags);
        EXPECT_EQ(info.rangeLimits.maxHorizontalKHz, c.maxH) << int(c.flags);
        EXPECT_EQ(info.rangeLimits.maxPixelClockMHz, 0) << int(c.flags);
    }
}

// The hex dump holds the base block and the announced extensions present,
// and reads back to the same bytes.
TEST(Edid, HexDumpReadsBack) {
    const Block one = exampleEdid(), two = exampleWithExtension();
    for (const Block* e : {&one, &two}) {
        const std::string dump = edid::hexDump(e->data(), e->size());
        const size_t blocks = size_t(1) + (*e)[126];
        std::vector<uint8_t> back;
        std::istringstream in(dump);
        for (std::string byte; in >> byte;) back.push_back(uint8_t(std::stoul(byte, nullptr, 16)));
        EXPECT_EQ(back, std::vector<uint8_t>(e->begin(), e->begin() + long(blocks * 128)));
        EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), long(blocks * 8));
        EXPECT_EQ(dump.rfind("00 ff ff ff ff ff ff 00 ", 0), 0u);
    }
    EXPECT_EQ(edid::hexDump(one.data(), 127), "");
}

TEST(Edid, ShortOrNonsenseInput) {
    edid::Info info;
    const Block e = exampleEdid();
    EXPECT_FALSE(edid::decode(e.data(), 127, &info));
    EXPECT_FALSE(edid::decode(nullptr, 512, &info));
    for (uint8_t fill : {0x00, 0xFF, 0x5A}) {
        Block junk;
        junk.fill(fill);
        ASSERT_TRUE(edid::decode(junk.data(), junk.size(), &info)) << int(fill);
        EXPECT_FALSE(info.headerValid) << int(fill);
        EXPECT_FALSE(edid::describe(info).empty());
    }
}

}  // namespace
