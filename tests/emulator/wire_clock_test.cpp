// SPDX-License-Identifier: MIT
// The usb2 wire: the arithmetic of its running clock (no waiting), and what
// the emulator accounts and reports for it.
#include <string>

#include "EmuTestSupport.h"

namespace emutest {
namespace {

constexpr uint64_t kUs = 1000;

TEST(WireClock, CallCostsItsLatencyPlusItsBytes) {
    struct Case {
        double latencyUs;
        uint64_t bytes;
        double rate;
        uint64_t ns;
    };
    const Case cases[] = {
        {125, 0, emu::kBulkBytesPerSecond, 125000},
        {125, 21, emu::kBulkBytesPerSecond, 125394},       // a transfer header: not a whole packet
        {125, 65536, emu::kBulkBytesPerSecond, 1355769},   // one 64 KiB call: 1.2308 ms of bytes
        {0, 3145728, emu::kBulkBytesPerSecond, 59076923},  // a 1024 x 768 x 32 frame: 16.9 frames/s
        {40, 1000, 1000000, 1040000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(emu::usb2CallNs(c.latencyUs, c.bytes, c.rate), c.ns);
    }
}

// A caller that wakes 90 us late from every call and works 5 us before the
// next one: the clock advances by exactly the calls and the work, the
// overshoots do not add up.
TEST(WireClock, LateWakeUpsDoNotAccumulate) {
    emu::WireClock c;
    const uint64_t call = 300 * kUs, work = 5 * kUs, late = 90 * kUs, start = 1000000 * kUs;
    uint64_t now = start, deadline = 0;
    for (int i = 0; i < 100; ++i) {
        deadline = emu::startWireCall(c, now, call);
        const uint64_t woke = std::max(deadline, now) + late;
        emu::wireCallReturned(c, deadline, woke);
        now = woke + work;
    }
    EXPECT_EQ(deadline, start + 100 * call + 99 * work);
}

TEST(WireClock, Cases) {
    const uint64_t t = 1000000 * kUs;
    struct Case {
        const char* what;
        emu::WireClock clock;
        uint64_t now, call, deadline;
    };
    const Case cases[] = {
        {"first call: from now", {}, t, 125 * kUs, t + 125 * kUs},
        {"the wire still busy with another caller's call: after it",
         {t + 500 * kUs, t - 50 * kUs, 0},
         t,
         125 * kUs,
         t + 625 * kUs},
        {"issued 20 us after a return 80 us late: starts 80 us before now",
         {t - 100 * kUs, t - 20 * kUs, 80 * kUs},
         t,
         125 * kUs,
         t + 45 * kUs},
        {"lateness beyond the call: the deadline has passed already, no sleep",
         {t - 300 * kUs, t - 10 * kUs, 290 * kUs},
         t,
         125 * kUs,
         t - 165 * kUs},
        {"idle for 2 ms: from now, the lateness forgotten",
         {t - 2100 * kUs, t - 2000 * kUs, 100 * kUs},
         t,
         125 * kUs,
         t + 125 * kUs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emu::WireClock clock = c.clock;
        EXPECT_EQ(emu::startWireCall(clock, c.now, c.call), c.deadline);
        EXPECT_EQ(clock.busyUntilNs, c.deadline);
    }
}

TEST(WireClock, ReturnRecordsLateness) {
    emu::WireClock c;
    emu::wireCallReturned(c, 1000, 1090);
    EXPECT_EQ(c.lateNs, 90u);
    EXPECT_EQ(c.wokeNs, 1090u);
    emu::wireCallReturned(c, 2000, 1990);  // an early return (another caller's later call) is never lateness
    EXPECT_EQ(c.lateNs, 0u);
}

class Usb2WireTest : public DongleTest {
protected:
    void SetUp() override {
        DongleTest::SetUp();
        std::string error;
        emu::Wire w;
        w.usb2 = true;
        w.callLatencyUs = 10;
        emu::setWire(w);
    }
};

TEST_F(Usb2WireTest, AccountsEveryCallAndItsBytes) {
    ASSERT_EQ(write(3, formatList(8, 4, 0x0E)), 13);
    transfer({0, 1, 1, 1, 1, 0x4000, 0x4000, 0x0E, 4}, {0x30, 0x20, 0x10, 0});
    const emu::Traffic t = emu::traffic();
    EXPECT_EQ(t.calls, 3u);
    EXPECT_EQ(t.bytes, 13u + 21u + 4u);
    const double rate = emu::kBulkBytesPerSecond;
    EXPECT_EQ(emu::wireTimeNs(),
              emu::usb2CallNs(10, 13, rate) + emu::usb2CallNs(10, 21, rate) + emu::usb2CallNs(10, 4, rate));
    EXPECT_EQ(dongle.pixel(0), (emu::Rgb{0x10, 0x20, 0x30})) << "the usb2 wire decodes the data";

    const std::string status = emu::control("status");
    for (const char* field : {"headers=1 ", "data_bytes=4 ", "calls=3 ", "bytes=38 "})
        EXPECT_NE(status.find(field), std::string::npos) << status;
    EXPECT_NE(status.find("wire_us="), std::string::npos) << status;
}

TEST_F(Usb2WireTest, PixelCommandsReadTheScannedOutFrame) {
    ASSERT_EQ(write(3, formatList(8, 4, 0x0E)), 13);
    // Pixel (2, 1): memory line 1 of the 8-wide mode, column 2.
    transfer({(8 + 2) * 3, 1, 1, 1, 1, 0x4000, 0x4000, 0x0E, 4}, {0x33, 0x22, 0x11, 0});
    struct Case {
        const char* command;
        const char* reply;  // the reply begins with this
    };
    const Case cases[] = {
        {"pixel 2 1", "ok pixel=112233"},
        {"pixel 0 0", "ok pixel=000000"},
        {"pixel 8 0", "error no pixel"},
        {"pixel 1", "error usage"},
        {"wait-pixel 2 1 112233 1000", "ok pixel=112233 waited_us="},
        {"wait-pixel 2 1 112234 0", "error timeout pixel=112233"},
        {"wait-pixel 2 1 1122334 10", "error usage"},
        {"wait-pixel 2 1 green 10", "error usage"},
        {"wait-pixel 2 1 112233 10 7", "error no such device"},
        {"wait-pixel 9 9 112233 10", "error no pixel"},
    };
    for (const Case& c : cases) {
        const std::string reply = emu::control(c.command);
        EXPECT_EQ(reply.rfind(c.reply, 0), 0u) << c.command << " -> " << reply;
    }
}

}  // namespace
}  // namespace emutest
