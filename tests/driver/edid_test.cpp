// SPDX-License-Identifier: MIT
// EDID decoding of ravixctl: fields of a made-up monitor, checksums, and
// input that is short or nonsense.
#include <gtest/gtest.h>

#include <array>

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
  const uint8_t standard[16] = {0x81, 0x80,   // 1280 x 1024 @ 60 (5:4)
                                0x61, 0x4F,   // 1024 x 768 @ 75 (4:3)
                                0x81, 0xC0,   // 1280 x 720 @ 60 (16:9)
                                0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01};
  std::copy(standard, standard + 16, e.begin() + 38);
  // 108 MHz, 1280 + 408 blank, 1024 + 42 blank.
  const uint8_t dtd[18] = {0x30, 0x2A, 0x00, 0x98, 0x51, 0x00, 0x2A, 0x40,
                           0x30, 0x70, 0x13, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1E};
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
