// SPDX-License-Identifier: MIT
// Scan-out: mode size and timing from the registers, the keyed overlay and
// the PNG of the monitor picture.
#include <unistd.h>

#include <cstdio>

#include "EmuTestSupport.h"

namespace emutest {
namespace {

using ScanoutTest = DongleTest;

struct TimingCase {
    const char* name;
    Bytes clock, timing;
    int width, height, hTotal, vTotal;
    double clockHz, refreshHz;
};

TEST_F(ScanoutTest, TimingListsGiveModeClockAndRefresh) {
    const TimingCase cases[] = {
        {"640x480@60",
         {0x04, 0x1A, 0x00, 0xF0, 0x01, 0xF1, 0x14, 0xF2, 0x01, 0xF3, 0x01, 0xF4, 0x01, 0xF6, 0x0A,
          0xF7, 0x15, 0xF5, 0x00, 0x4C, 0x00, 0x4D, 0x80, 0x4E, 0x00, 0x4F, 0x80, 0x4B, 0x07},
         {0x04, 0x2A, 0x00, 0xA4, 0x39, 0xA3, 0x86, 0x28, 0x01, 0x28, 0x00, 0x32, 0x00, 0x59, 0x01,
          0x59, 0x00, 0x34, 0x00, 0xC4, 0x7F, 0xC5, 0x02, 0xC6, 0x2C, 0xC7, 0x5F, 0xCE, 0x1F, 0xCF,
          0x03, 0xC8, 0xDF, 0xC9, 0x01, 0xCA, 0x20, 0xCB, 0x01, 0xCC, 0x0C, 0xCD, 0x02, 0x6F, 0x03},
         640,
         480,
         800,
         525,
         25.2e6,
         60.0},
        {"1280x1024@60", indexedList({{0xF3, 0x01}, {0xF4, 0x01}, {0xF6, 0x01}, {0xF7, 0x09}}),
         indexedList({{0xC4, 0xFF},
                      {0xC5, 0x04},
                      {0xCE, 0x97},
                      {0xCF, 0x06},
                      {0xC8, 0xFF},
                      {0xC9, 0x03},
                      {0xCC, 0x29},
                      {0xCD, 0x04}}),
         1280, 1024, 1688, 1066, 108e6, 60.02},
        {"1920x1080@60", indexedList({{0xF3, 0x04}, {0xF4, 0x09}, {0xF6, 0x02}, {0xF7, 0x0B}}),
         indexedList({{0xC4, 0x7F},
                      {0xC5, 0x07},
                      {0xCE, 0x98},
                      {0xCF, 0x08},
                      {0xC8, 0x37},
                      {0xC9, 0x04},
                      {0xCC, 0x65},
                      {0xCD, 0x04}}),
         // The list programs 2200 and 1125 as totals - 1: one more pixel and line than usual.
         1920, 1080, 2201, 1126, 148.5e6, 59.92},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(write(3, c.clock), int(c.clock.size()));
        ASSERT_EQ(write(3, c.timing), int(c.timing.size()));
        ASSERT_EQ(write(3, formatList(uint16_t(c.width), uint16_t(c.height), 0x0E)), 13);
        emu::Scanout s = dongle.scanout();
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.format, 0x0E);
        EXPECT_EQ(s.timing.hActive, c.width);
        EXPECT_EQ(s.timing.vActive, c.height);
        EXPECT_EQ(s.timing.hTotal, c.hTotal);
        EXPECT_EQ(s.timing.vTotal, c.vTotal);
        EXPECT_NEAR(s.timing.pixelClockHz, c.clockHz, 1.0);
        EXPECT_NEAR(s.timing.refreshHz, c.refreshHz, 0.01);
    }
}

TEST_F(ScanoutTest, NoPictureBeforeAModeIsSet) {
    EXPECT_TRUE(dongle.monitor().empty());
    EXPECT_FALSE(dongle.snapshot(::testing::TempDir() + "none.png"));
}

// A 640 x 480 frame with its two overlay buffers behind it, placed the way
// the mode setting places them, and pictures written where the driver
// writes them: buffer base + 3 x ((y - 1) x 640 + x).
class OverlayTest : public DongleTest {
protected:
    static constexpr uint32_t kBuffer1 = 640 * 480 * 3;
    static constexpr uint32_t kBuffer2 = 2 * kBuffer1;

    void SetUp() override {
        DongleTest::SetUp();
        mode(0x0E, false);
    }

    void mode(uint8_t format, bool eightBit) {
        ASSERT_EQ(write(3, formatList(640, 480, format)), 13);
        ASSERT_EQ(write(3, registerWrite(0xFC32, eightBit ? 0x02 : 0x00)), 6);
        ASSERT_EQ(write(3, addressedList({{0xFB65, 0x01},
                                          {0xFB62, uint8_t(kBuffer1 >> 2)},
                                          {0xFB63, uint8_t(kBuffer1 >> 10)},
                                          {0xFB64, uint8_t(kBuffer1 >> 18)},
                                          {0xFB65, 0x02},
                                          {0xFB62, uint8_t(kBuffer2 >> 2)},
                                          {0xFB63, uint8_t(kBuffer2 >> 10)},
                                          {0xFB64, uint8_t(kBuffer2 >> 18)}})),
                  26);
        ASSERT_EQ(write(3, addressedList({{0xFB65, 0x11}, {0xFB60, 0x00}})), 8);
    }

    // Paints a w x h block of one source pixel into the frame.
    void paint(int x, int y, int w, int h, uint8_t code, const Bytes& pixel) {
        Bytes data;
        for (int i = 0; i < w * h; ++i) data.insert(data.end(), pixel.begin(), pixel.end());
        transfer({uint32_t(3 * (y * 640 + x)), uint16_t(w), uint16_t(h), uint16_t(w), uint16_t(h), 0x4000, 0x4000, code,
                  uint32_t(data.size())},
                 data);
    }

    // A 4 x 3 RGB565 picture whose pixel (i, j) has red 8 x i and green 8 x j,
    // in overlay buffer `buffer` (0 or 1) for the window at (x, y).
    void picture(int buffer, int x, int y, uint8_t blue) {
        Bytes data;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i) {
                unsigned v = unsigned(i) << 11 | unsigned(j * 2) << 5 | blue;
                data.push_back(uint8_t(v));
                data.push_back(uint8_t(v >> 8));
            }
        uint32_t base = buffer ? kBuffer2 : kBuffer1;
        transfer({base + 3 * uint32_t((y - 1) * 640 + x), 4, 3, 4, 3, 0x4000, 0x4000, 0x04, 24}, data);
    }

    // The overlay list as sent for a picture in `buffer` (0 or 1).
    void show(int buffer, int x, int y, const Bytes& key, uint8_t control) {
        uint32_t start = (buffer ? kBuffer2 : kBuffer1) / 4;
        uint8_t before = buffer ? 0x12 : 0x21, after = buffer ? 0x21 : 0x12;
        int right = x + 3, bottom = y + 2;
        ASSERT_EQ(write(3, addressedList({{0xFB70, key[0]},
                                          {0xFB71, key[1]},
                                          {0xFB72, key[2]},
                                          {0xFB66, uint8_t(y)},
                                          {0xFB67, uint8_t(y >> 8)},
                                          {0xFB68, uint8_t(x)},
                                          {0xFB69, uint8_t(x >> 8)},
                                          {0xFB6A, uint8_t(bottom)},
                                          {0xFB6B, uint8_t(bottom >> 8)},
                                          {0xFB6C, uint8_t(right)},
                                          {0xFB6D, uint8_t(right >> 8)},
                                          {0xFB65, before},
                                          {0xFB62, uint8_t(start)},
                                          {0xFB63, uint8_t(start >> 8)},
                                          {0xFB64, uint8_t(start >> 16)},
                                          {0xFB65, after},
                                          {0xFB6E, 0x01},
                                          {0xFB60, control}})),
                  56);
    }

    static emu::Rgb pictureColour(int i, int j, uint8_t blue) {
        auto e5 = [](unsigned v) { return uint8_t(v << 3 | v >> 2); };
        auto e6 = [](unsigned v) { return uint8_t(v << 2 | v >> 4); };
        return emu::Rgb{e5(unsigned(i)), e6(unsigned(j * 2)), e5(blue)};
    }
};

TEST_F(OverlayTest, PictureShowsExactlyInTheWindowWhereTheFrameHasTheKey) {
    const emu::Rgb grey{0x40, 0x40, 0x40};
    paint(90, 40, 30, 30, 0x0E, {0x40, 0x40, 0x40, 0});
    paint(100, 50, 2, 3, 0x0E, {0xFE, 0x01, 0x01, 0});  // key 0x0101FE in the left half of the window
    paint(104, 50, 2, 3, 0x0E, {0xFE, 0x01, 0x01, 0});  // key right of the window
    picture(0, 100, 50, 0);
    show(0, 100, 50, {0xFE, 0x01, 0x01}, 0x03);

    emu::Overlay o = dongle.overlay();
    EXPECT_TRUE(o.on && o.keyed);
    EXPECT_EQ(o.shownBuffer, 1);
    EXPECT_EQ(o.bufferStart[0], kBuffer1);

    emu::Image m = dongle.monitor();
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(m.at(100, 50 + j), pictureColour(0, j, 0)) << "line " << j;
        EXPECT_EQ(m.at(101, 50 + j), pictureColour(1, j, 0)) << "line " << j;
        EXPECT_EQ(m.at(102, 50 + j), grey) << "no key here";
    }
    EXPECT_EQ(m.at(104, 50), (emu::Rgb{0x01, 0x01, 0xFE})) << "key outside the window stays frame";
    EXPECT_EQ(m.at(100, 49), grey);
    EXPECT_EQ(dongle.frame().at(100, 50), (emu::Rgb{0x01, 0x01, 0xFE})) << "the frame itself keeps the key";
}

TEST_F(OverlayTest, DoubleBufferedPicturesAlternateAndOverlayTurnsOff) {
    paint(200, 100, 4, 3, 0x0E, {0xFE, 0x01, 0x01, 0});
    picture(0, 200, 100, 0);
    show(0, 200, 100, {0xFE, 0x01, 0x01}, 0x03);
    EXPECT_EQ(dongle.monitor().at(203, 102), pictureColour(3, 2, 0));

    picture(1, 200, 100, 31);  // the next picture goes to buffer 2
    EXPECT_EQ(dongle.monitor().at(203, 102), pictureColour(3, 2, 0)) << "buffer 1 still shown";
    show(1, 200, 100, {0xFE, 0x01, 0x01}, 0x03);
    EXPECT_EQ(dongle.overlay().shownBuffer, 2);
    EXPECT_EQ(dongle.monitor().at(203, 102), pictureColour(3, 2, 31));

    ASSERT_EQ(write(3, registerWrite(0xFB60, 0x00)), 6);
    EXPECT_EQ(dongle.monitor().at(203, 102), (emu::Rgb{0x01, 0x01, 0xFE}));
}

TEST_F(OverlayTest, WithoutKeyTheWholeWindowShowsThePicture) {
    picture(0, 10, 10, 0);
    show(0, 10, 10, {0, 0, 0}, 0x01);
    emu::Image m = dongle.monitor();
    EXPECT_EQ(m.at(13, 12), pictureColour(3, 2, 0));
    EXPECT_EQ(m.at(14, 12), (emu::Rgb{0, 0, 0}));
}

// The key is a pixel of the mode's own format; the frame pixel it is
// compared with went through the same conversion.
TEST_F(OverlayTest, KeyIsComparedInTheModesFormat) {
    struct Case {
        const char* name;
        uint8_t format;
        bool eightBit;
        uint8_t code;
        Bytes framePixel, key;
    };
    const Case cases[] = {
        {"32-bit", 0x0E, false, 0x0E, {0xFE, 0x01, 0x01, 0x00}, {0xFE, 0x01, 0x01}},
        {"24-bit", 0x00, false, 0x00, {0xFE, 0x01, 0x01}, {0xFE, 0x01, 0x01}},
        {"16-bit", 0x04, false, 0x04, {0x21, 0x08}, {0x21, 0x08, 0x00}},
        {"8-bit", 0x04, true, 0x00, {0x25}, {0x25, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mode(c.format, c.eightBit);
        paint(300, 200, 4, 3, c.code, c.framePixel);
        picture(0, 300, 200, 0);
        show(0, 300, 200, c.key, 0x03);
        EXPECT_EQ(dongle.monitor().at(301, 201), pictureColour(1, 1, 0));
        Bytes other = c.key;
        other[0] ^= 0x40;
        show(0, 300, 200, other, 0x03);
        EXPECT_NE(dongle.monitor().at(301, 201), pictureColour(1, 1, 0)) << "another key does not match";
    }
}

TEST_F(ScanoutTest, PngHoldsTheMonitorPicture) {
    ASSERT_EQ(write(3, formatList(16, 8, 0x0E)), 13);
    Bytes data;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) data.insert(data.end(), {uint8_t(x * 16), uint8_t(y * 32), 0x80, 0});
    transfer({0, 16, 8, 16, 8, 0x4000, 0x4000, 0x0E, uint32_t(data.size())}, data);

    std::string path = ::testing::TempDir() + "emu_pattern.png";
    ASSERT_TRUE(dongle.snapshot(path));
    emu::Image png;
    ASSERT_TRUE(emu::loadPng(path, png));
    EXPECT_EQ(png.width, 16);
    EXPECT_EQ(png.height, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(png.at(x, y), (emu::Rgb{0x80, uint8_t(y * 32), uint8_t(x * 16)})) << x << "," << y;
    unlink(path.c_str());
}

}  // namespace
}  // namespace emutest
