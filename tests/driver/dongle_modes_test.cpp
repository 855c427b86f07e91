// SPDX-License-Identifier: MIT
// The mode list of ravixctl: what the timing registers send to the monitor,
// and the modes a monitor's range limits leave out.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/dongle_modes.h"

namespace {

TEST(DongleModes, RatesOfTheTimingRegisters) {
    struct {
        unsigned index;
        int width, height, bpp;
        double refreshHz, lineRateKHz, pixelClockMHz;
    } const cases[] = {
        {0, 640, 480, 8, 60.00, 31.50, 25.20},
        {22, 1024, 768, 32, 60.00, 48.36, 65.00},
        {25, 1280, 1024, 8, 75.02, 79.98, 135.00},
        {87, 1920, 1080, 32, 59.92, 67.47, 148.50},
    };
    for (const auto& c : cases) {
        const dongle_modes::Mode m = dongle_modes::find(c.index);
        EXPECT_EQ(m.index, c.index);
        EXPECT_EQ(m.width, c.width) << c.index;
        EXPECT_EQ(m.height, c.height) << c.index;
        EXPECT_EQ(m.bitsPerPixel, c.bpp) << c.index;
        EXPECT_TRUE(m.hasTiming) << c.index;
        EXPECT_NEAR(m.refreshHz, c.refreshHz, 0.01) << c.index;
        EXPECT_NEAR(m.lineRateKHz, c.lineRateKHz, 0.01) << c.index;
        EXPECT_NEAR(m.pixelClockMHz, c.pixelClockMHz, 0.01) << c.index;
    }
    EXPECT_FALSE(dongle_modes::find(88).hasTiming);  // a mode row without a timing
    EXPECT_EQ(dongle_modes::find(29).width, 0);      // no mode row
}

// One line per mode index of the table, in order, each with its refresh or
// the note that it cannot be set.
TEST(DongleModes, TableListsEveryIndex) {
    std::istringstream table(dongle_modes::table());
    std::string line;
    std::getline(table, line);
    EXPECT_EQ(line.rfind("index  size", 0), 0u) << line;
    for (const dongle_modes::Mode& m : dongle_modes::all()) {
        ASSERT_TRUE(std::getline(table, line)) << m.index;
        EXPECT_EQ(std::stoul(line), m.index) << line;
        EXPECT_NE(line.find(" " + std::to_string(m.width) + "x" + std::to_string(m.height) + " "), std::string::npos)
            << line;
        EXPECT_NE(line.find(m.hasTiming ? " Hz " : "cannot be set"), std::string::npos) << line;
    }
    EXPECT_FALSE(std::getline(table, line)) << line;
    EXPECT_NE(dongle_modes::table().find("   68  1408x1050      8   59.98 Hz"), std::string::npos);
    EXPECT_NE(dongle_modes::table().find("(frame 1400x1050)"), std::string::npos);
}

TEST(DongleModes, ModesOutsideTheRangeLimits) {
    struct {
        const char* name;
        edid::RangeLimits limits;
        bool whole;                       // the lines are all there are, or only the first ones
        std::vector<std::string> starts;  // of the lines, in order
    } const cases[] = {
        {"no range limits", {}, true, {}},
        {"a 2008 LCD: 56-76 Hz, 30-82 kHz, 140 MHz",
         {true, 56, 76, 30, 82, 140},
         true,
         {"320x240 @ 59.29 Hz (modes 32 33 35): horizontal 15.00 kHz outside its 30-82 kHz",
          "1680x1050 @ 60.17 Hz (modes 80 81 82 83): pixel clock 145.92 MHz above its 140 MHz",
          "1920x1080 @ 59.92 Hz (modes 84 85 86 87): pixel clock 148.50 MHz above its 140 MHz"}},
        {"no clock limit, up to 60 Hz: 60.32 Hz counts as 60",
         {true, 50, 60, 15, 100, 0},
         true,
         {"640x480 @ 75.00 Hz (modes 1 3 5 7): vertical 75.00 Hz outside its 50-60 Hz",
          "800x600 @ 75.00 Hz (modes 9 11 13 15): vertical", "1024x768 @ 75.03 Hz (modes 17 19 21 23): vertical",
          "1280x1024 @ 75.02 Hz (mode 25): vertical"}},
        {"every limit missed at once",
         {true, 70, 71, 90, 95, 20},
         false,
         {"640x480 @ 60.00 Hz (modes 0 2 4 6): vertical 60.00 Hz outside its 70-71 Hz; horizontal "
          "31.50 kHz outside its 90-95 kHz; pixel clock 25.20 MHz above its 20 MHz"}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> lines = dongle_modes::outsideRange(c.limits);
        if (c.whole)
            ASSERT_EQ(lines.size(), c.starts.size()) << c.name;
        else
            ASSERT_GE(lines.size(), c.starts.size()) << c.name;
        for (size_t i = 0; i < c.starts.size(); ++i)
            EXPECT_EQ(lines[i].rfind(c.starts[i], 0), 0u) << c.name << ": " << lines[i];
    }
}

}  // namespace
