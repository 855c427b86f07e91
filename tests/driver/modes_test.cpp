// SPDX-License-Identifier: MIT
// The mode-setting sequence over the emulated dongle: the traffic of one
// mode byte for byte, the pauses, the reset pulse, the wide-mode settings,
// and every index from 0 to 255.
#include <algorithm>
#include <cerrno>

#include "dongle/zv_transfer.h"
#include "dongle/zv_transport.h"
#include "modes/zv_mode_lists.h"
#include "modes/zv_mode_table.h"
#include "modes/zv_modes.h"
#include "modes/zv_timing_table.h"
#include "tests/support/emu_fixture.h"

namespace {

using ModeSet = EmulatedDongle;

std::string w(const char* address, const char* value) { return std::string("02 00 01 ") + address + " " + value; }

std::vector<std::string> registerTraffic() {
    std::vector<std::string> out;
    for (const Bytes& m : EmulatedDongle::messages(3)) out.push_back(hexText(m));
    return out;
}

// The value a single register write of the trace gave, or -1.
int writtenValue(const std::vector<std::string>& trace, const char* address, int occurrence = 0) {
    const std::string prefix = std::string("02 00 01 ") + address + " ";
    for (const std::string& m : trace)
        if (m.rfind(prefix, 0) == 0 && occurrence-- == 0) return int(std::stoul(m.substr(15), nullptr, 16));
    return -1;
}

TEST_F(ModeSet, Index0ByteForByte) {
    zv_device* d = attach();
    dongle.setReg(0xFCA3, 0x00);  // PLL not running: the pulse goes out
    zvVgaModeSetting_DDR(d, 0);
    const std::vector<std::string> expected = {
        w("FB FF", "81"),
        "05 A3 FC",
        w("FC 2F", "00"),
        w("FB F6", "00"),
        w("FC 28", "01"),
        w("FC 59", "01"),
        w("FC 32", "00"),
        w("FC 34", "00"),
        w("FC B0", "00"),
        w("FC B0", "20"),
        w("FC 4B", "00"),
        w("FB F2", "04"),
        w("FB F4", "03"),
        "04 1A 00 F0 01 F1 14 F2 01 F3 01 F4 01 F6 0A F7 15 F5 00 4C 00 4D 80 4E 00 4F 80 4B 07",
        "04 2C 00 A4 39 A3 87 A3 86 28 01 28 00 32 00 59 01 59 00 34 00 C4 7F C5 02 C6 2C C7 5F "
        "CE 1F CF 03 C8 DF C9 01 CA 20 CB 01 CC 0C CD 02 6F 03",
        "04 12 00 40 00 41 40 42 00 43 40 36 80 37 02 38 E0 39 01 34 04",
        w("FC 32", "02"),
        "22 08 FB 65 01 FB 62 00 FB 63 84 FB 64 03 FB 65 02 FB 62 00 FB 63 08 FB 64 07",
        w("FC B4", "01"),
        w("FC B1", "00"),
        w("FC B2", "00"),
        w("FC B3", "00"),
        w("FB 65", "11"),
        w("FB 60", "00"),
        w("FC B5", "03"),
        w("FC B4", "10"),
        w("FC B0", "09"),
    };
    EXPECT_EQ(registerTraffic(), expected);
    // The clear: 640 x 480 x 1 zero bytes, between 0xFCB5 = 03 and 0xFCB4 = 10.
    EXPECT_EQ(sizes(2), (std::vector<int>{21, 65536, 65536, 65536, 65536, 45056}));
    const std::vector<emu::TransferRecord> all = emu::transfers();
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[all.size() - 3].endpoint, 2);
    EXPECT_EQ(requestedSleeps(), (std::vector<unsigned>{15000, 15000, 10000}));
    EXPECT_EQ(d->mode_set_status, ZV_MODE_SET_DONE);
    EXPECT_TRUE(x15host::logLines().empty());
}

TEST_F(ModeSet, PulseFollowsThePllStatus) {
    struct {
        const char* name;
        int fca3;  // -1: the read fails
        bool pulse;
    } const cases[] = {
        {"stopped", 0x00, true},
        {"bit 1 only", 0x02, true},
        {"bit 2 only", 0x04, true},
        {"running", 0x06, false},
        {"as a mode set leaves it", 0x86, false},
        {"unreadable", -1, true},
    };
    zv_device* d = attach();
    for (const auto& c : cases) {
        forget();
        if (c.fca3 >= 0) {
            dongle.setReg(0xFCA3, uint8_t(c.fca3));
        } else {
            failAfter(dongle, emu::FaultAction::Error, 0x81);
        }
        zvVgaModeSetting_DDR(d, 0);
        int timingLists = 0;
        for (const Bytes& m : messages(3)) {
            if (m.size() < 5 || m[0] != 0x04 || m[3] != 0xA4) continue;
            ++timingLists;
            EXPECT_EQ(m[1], c.pulse ? 0x2C : 0x2A) << c.name;
        }
        EXPECT_EQ(timingLists, 1) << c.name;
    }
}

TEST_F(ModeSet, PausesAndWideModeSettings) {
    struct {
        unsigned index;
        std::vector<unsigned> sleeps;
        int fc2f, fbf6;
    } const cases[] = {
        {0, {15000, 15000, 10000}, 0x00, 0x00},
        {16, {15000, 15000, 15000}, 0x00, 0x00},
        {17, {15000, 15000, 10000}, 0x00, 0x00},
        {22, {15000, 15000, 15000}, 0x00, 0x00},
        {24, {15000, 15000, 10000}, 0x00, 0x00},  // exactly 1280: not wide
        {60, {15000, 15000, 10000}, 0x03, 0x02},
        {68, {15000, 15000, 10000}, 0x03, 0x02},
        {88, {15000, 15000}, 0x03, 0x02},  // stops after the pauses
        {200, {}, -1, -1},
    };
    zv_device* d = attach();
    for (const auto& c : cases) {
        forget();
        zvVgaModeSetting_DDR(d, c.index);
        EXPECT_EQ(requestedSleeps(), c.sleeps) << c.index;
        const std::vector<std::string> trace = registerTraffic();
        EXPECT_EQ(writtenValue(trace, "FC 2F"), c.fc2f) << c.index;
        EXPECT_EQ(writtenValue(trace, "FB F6"), c.fbf6) << c.index;
    }
}

TEST_F(ModeSet, DisplayAndFrameWidthsOf1400x1050) {
    struct {
        unsigned index;
        int display, frame;
    } const cases[] = {{68, 1408, 1400}, {69, 1400, 1408}, {70, 1408, 1408}};
    zv_device* d = attach();
    for (const auto& c : cases) {
        forget();
        zvVgaModeSetting_DDR(d, c.index);
        EXPECT_EQ(dongle.scanout().width, c.display) << c.index;
        const std::vector<Bytes> data = messages(2);
        ASSERT_FALSE(data.empty()) << c.index;
        EXPECT_EQ(data[0][5] | data[0][6] << 8, c.frame) << c.index;  // clear's source width
        EXPECT_EQ(d->mode_width, c.display) << c.index;
        EXPECT_EQ(d->frame_width, c.frame) << c.index;
        // The dongle lays its lines out frame-wide: a pixel written at (3, 2)
        // shows there, not sheared.
        EXPECT_EQ(dongle.scanout().pitch, c.frame * 3) << c.index;
        const std::vector<uint8_t> white(28 * 2 * 4, 0xFF);
        ASSERT_EQ(zvTransferBlock(d, 28, 2, 28, 2, d->pixel_format, 0, 3, 2, d->frame_width * 3, 0x4000, 0x4000,
                                  white.data(), 0, 0),
                  0);
        const emu::Image frame = dongle.frame();
        EXPECT_EQ(frame.at(3, 2), (emu::Rgb{0xFF, 0xFF, 0xFF})) << c.index;
        EXPECT_EQ(frame.at(30, 3), (emu::Rgb{0xFF, 0xFF, 0xFF})) << c.index;
        EXPECT_EQ(frame.at(2, 2), emu::Rgb{}) << c.index;
    }
}

TEST_F(ModeSet, RejectedIndices) {
    struct {
        unsigned index;
        bool fieldsSet;  // 1920 x 1200 rows are known but have no timing
    } const cases[] = {{42, false}, {200, false}, {88, true}, {89, true}, {90, true}, {91, true}};
    zv_device* d = attach();
    for (const auto& c : cases) {
        zvSetModeInfo(d, 0);
        forget();
        zvVgaModeSetting_DDR(d, c.index);
        const std::vector<std::string> trace = registerTraffic();
        ASSERT_FALSE(trace.empty()) << c.index;
        EXPECT_EQ(trace.front(), w("FB FF", "81")) << c.index;
        EXPECT_TRUE(messages(2).empty()) << c.index;
        EXPECT_EQ(d->mode_set_status, ZV_MODE_SET_IMPOSSIBLE) << c.index;
        if (c.fieldsSet) {
            EXPECT_EQ(trace.back(), w("FB F4", "03")) << c.index;  // silent stop after the pauses
            EXPECT_TRUE(x15host::logLines().empty()) << c.index;
            EXPECT_EQ(d->frame_width, 1920) << c.index;
            EXPECT_EQ(d->frame_height, 1200) << c.index;
        } else {
            EXPECT_EQ(trace.size(), 1u) << c.index;
            EXPECT_EQ(logTexts(), std::vector<std::string>{"KVQ: zvVgaModeSetting_DDR SetModeInfo failed\n"})
                << c.index;
            EXPECT_EQ(d->frame_width, 640) << c.index;  // unchanged
        }
    }
}

// The first message that does not reach the dongle ends the sequence: it is
// the last call made, no pause follows it, the mode is incomplete and one
// line says where it stopped. Index 22 (1024 x 768, 32 bits): calls on
// endpoint 3 are the writes and lists in order, the read request second,
// the clock list 14th and the timing list 15th.
TEST_F(ModeSet, StopsAtTheFirstMessageThatFails) {
    const std::string stopped = "KVQ: zvVgaModeSetting_DDR: mode set stopped: ";
    struct {
        const char* name;
        emu::FaultAction action;
        int endpoint;
        uint64_t calls;  // calls on the endpoint that still get through
        size_t pauses;   // of the 15 ms settling pauses and the timing pause
        std::string line;
    } const cases[] = {
        {"first write", emu::FaultAction::Error, 3, 0, 0,
         stopped + "the write of register 0xFBFF did not reach the dongle\n"},
        {"read request", emu::FaultAction::Timeout, 3, 1, 0,
         stopped + "the read request of register 0xFCA3 did not reach the dongle\n"},
        {"a pre-timing write", emu::FaultAction::Unplug, 3, 4, 0,
         stopped + "the write of register 0xFC28 did not reach the dongle\n"},
        {"between the pauses", emu::FaultAction::Error, 3, 12, 1,
         stopped + "the write of register 0xFBF4 did not reach the dongle\n"},
        {"clock list", emu::FaultAction::Timeout, 3, 13, 2,
         stopped + "the clock or timing list did not reach the dongle\n"},
        {"timing list", emu::FaultAction::Error, 3, 14, 3,
         stopped + "the clock or timing list did not reach the dongle\n"},
        {"format list", emu::FaultAction::Error, 3, 15, 3, "KVQ: zvVgaModeSetting_DDR: format phase error\n"},
        {"overlay buffer list", emu::FaultAction::Error, 3, 17, 3,
         stopped + "the overlay buffer list did not reach the dongle\n"},
        {"clear header", emu::FaultAction::Unplug, 2, 0, 3, stopped + "the frame clear did not reach the dongle\n"},
        {"clear data", emu::FaultAction::Timeout, 2, 20, 3, stopped + "the frame clear did not reach the dongle\n"},
        {"last write", emu::FaultAction::Error, 3, 26, 3,
         stopped + "the write of register 0xFCB0 did not reach the dongle\n"},
    };
    for (const auto& c : cases) {
        SetUp();
        zv_device* d = attach();
        failAfter(dongle, c.action, c.endpoint, c.calls);
        zvVgaModeSetting_DDR(d, 22);
        EXPECT_EQ(d->mode_set_status, ZV_MODE_SET_INCOMPLETE) << c.name;
        const std::vector<emu::TransferRecord> all = emu::transfers();
        ASSERT_FALSE(all.empty()) << c.name;
        EXPECT_LT(all.back().result, 0) << c.name << ": the failed call is the last one";
        EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const emu::TransferRecord& r) { return r.result < 0; }), 1)
            << c.name;
        EXPECT_EQ(requestedSleeps().size(), c.pauses) << c.name;
        EXPECT_EQ(logTexts().back(), c.line) << c.name;
        EXPECT_EQ(x15host::logCount("did not reach the dongle") + x15host::logCount("format phase error"), 1) << c.name;
        TearDown();
    }
}

// Every index: a known mode leaves the dongle scanning it out with a cleared
// frame and its overlay buffers behind the frame; any other index stops
// where it must, and the dongle's memory is not touched.
TEST_F(ModeSet, EveryIndex) {
    emu::setLogBudget(1 << 20);
    zv_device* d = attach();
    for (unsigned index = 0; index < 256; ++index) {
        const modes::ModeInfo* mode = modes::findMode(index);
        const modes::TimingGroup* timing = modes::findTimingGroup(index);
        dongle.fillMemory(0x55);
        x15host::clearLog();
        zvVgaModeSetting_DDR(d, index);
        if (!mode) {
            EXPECT_EQ(d->mode_set_status, ZV_MODE_SET_IMPOSSIBLE) << index;
            EXPECT_EQ(x15host::logCount("KVQ: zvVgaModeSetting_DDR SetModeInfo failed\n"), 1) << index;
            EXPECT_EQ(dongle.memory(0, 3)[0], 0x55) << index;
            continue;
        }
        if (!timing) {
            EXPECT_EQ(d->mode_set_status, ZV_MODE_SET_IMPOSSIBLE) << index;
            EXPECT_TRUE(x15host::logLines().empty()) << index;
            EXPECT_EQ(dongle.memory(0, 3)[0], 0x55) << index;
            continue;
        }
        ASSERT_EQ(d->mode_set_status, ZV_MODE_SET_DONE) << index;
        EXPECT_TRUE(x15host::logLines().empty()) << index;
        const emu::Scanout s = dongle.scanout();
        EXPECT_EQ(s.width, mode->modeWidth) << index;
        EXPECT_EQ(s.height, mode->modeHeight) << index;
        EXPECT_EQ(s.format, modes::formatRegisterValue(mode->pixelFormat)) << index;
        EXPECT_EQ(s.eightBit, mode->bitsPerPixel == 8) << index;
        EXPECT_EQ(s.timing.hActive, timing->width) << index;
        EXPECT_EQ(s.timing.vActive, timing->height) << index;
        EXPECT_NEAR(s.timing.refreshHz, timing->refreshHz, 0.5) << index;
        // The clear covers the frame's lines as the dongle lays them out (its
        // line pitch follows the display width; at 68 and 69 the two differ).
        const int clearedWidth = std::min<int>(mode->frameWidth, mode->modeWidth);
        const std::vector<uint8_t> memory = dongle.memory(0, uint32_t(s.pitch) * mode->frameHeight);
        int dirtyLines = 0;
        for (int y = 0; y < mode->frameHeight; ++y) {
            const auto line = memory.begin() + std::ptrdiff_t(y) * s.pitch;
            dirtyLines += std::count(line, line + clearedWidth * 3, 0) != clearedWidth * 3;
        }
        EXPECT_EQ(dirtyLines, 0) << index;
        const uint32_t s1 = uint32_t(mode->modeWidth) * mode->modeHeight * 3u;
        EXPECT_EQ(dongle.overlay().bufferStart[0], s1) << index;
        EXPECT_EQ(dongle.overlay().bufferStart[1], 2 * s1) << index;
        EXPECT_FALSE(dongle.overlay().on) << index;
    }
    EXPECT_EQ(dongle.stats().protocolErrors, 0u);
}

}  // namespace
