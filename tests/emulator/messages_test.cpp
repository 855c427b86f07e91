// SPDX-License-Identifier: MIT
// Register, register list and monitor-data messages on endpoint 3.
#include "EmuTestSupport.h"

namespace emutest {
namespace {

using RegisterTest = DongleTest;

TEST_F(RegisterTest, SingleWriteIsNotAnsweredAndReadsBack) {
    ASSERT_EQ(write(3, registerWrite(0xFCB0, 0x20)), 6);
    EXPECT_EQ(dongle.reg(0xFCB0), 0x20);
    Bytes answer;
    EXPECT_EQ(read(answer, 1), -ETIMEDOUT) << "a write queues no answer";

    ASSERT_EQ(write(3, registerRead(0xFCB0)), 3);
    ASSERT_EQ(read(answer, 1), 1);
    EXPECT_EQ(answer, Bytes{0x20});
}

TEST_F(RegisterTest, EachReadRequestIsAnsweredByExactlyOneByte) {
    dongle.setReg(0xFBFF, 0x81);
    ASSERT_EQ(write(3, registerRead(0xFC01)), 3);
    ASSERT_EQ(write(3, registerRead(0xFBFF)), 3);
    Bytes answer;
    ASSERT_EQ(read(answer, 1), 1);
    EXPECT_EQ(answer[0], 0x4A) << "power-up content of 0xFC01";
    ASSERT_EQ(read(answer, 1), 1);
    EXPECT_EQ(answer[0], 0x81);
    EXPECT_EQ(read(answer, 1), -ETIMEDOUT);
}

TEST_F(RegisterTest, ListsApplyTheirEntriesInOrder) {
    // The reset pulse of the timing list: bit 0 set, then cleared, in one list.
    ASSERT_EQ(write(3, indexedList({{0xA4, 0x39}, {0xA3, 0x87}, {0xA3, 0x86}, {0x28, 0x01}, {0x28, 0x00}})), 13);
    EXPECT_EQ(dongle.reg(0xFCA4), 0x39);
    EXPECT_EQ(dongle.reg(0xFCA3), 0x86);
    EXPECT_EQ(dongle.reg(0xFC28), 0x00);

    ASSERT_EQ(write(3, addressedList({{0xFB65, 0x21}, {0xFB62, 0x00}, {0xFB65, 0x12}, {0xFC6D, 0x22}})), 14);
    EXPECT_EQ(dongle.reg(0xFB65), 0x12);
    EXPECT_EQ(dongle.reg(0xFC6D), 0x22);

    emu::Stats s = dongle.stats();
    EXPECT_EQ(s.indexedLists, 1u);
    EXPECT_EQ(s.addressedLists, 1u);
    EXPECT_EQ(s.protocolErrors, 0u);
}

TEST_F(RegisterTest, SeveralMessagesInOneTransferAreAllDecoded) {
    Bytes both = registerWrite(0xFC6F, 0x03);
    Bytes read1 = registerRead(0xFC6F);
    both.insert(both.end(), read1.begin(), read1.end());
    ASSERT_EQ(write(3, both), 9);
    Bytes answer;
    ASSERT_EQ(read(answer, 1), 1);
    EXPECT_EQ(answer[0], 0x03);
}

TEST_F(RegisterTest, MonitorDataRequestIsAnsweredWithAValidEdidBlock) {
    ASSERT_EQ(write(3, monitorDataRequest()), 4);
    Bytes edid;
    ASSERT_EQ(read(edid, 512), 512);
    const Bytes header{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    EXPECT_EQ(Bytes(edid.begin(), edid.begin() + 8), header);
    EXPECT_EQ(edid[18], 1);
    EXPECT_EQ(edid[19], 3);
    unsigned sum = 0;
    for (int i = 0; i < 128; ++i) sum += edid[i];
    EXPECT_EQ(sum % 256, 0u);
    EXPECT_EQ(edid[126], 0) << "no extension blocks";
    // Preferred timing: 1280 x 1024 at 108 MHz.
    EXPECT_EQ(edid[54] | edid[55] << 8, 10800);
    EXPECT_EQ(edid[56] | (edid[58] >> 4) << 8, 1280);
    EXPECT_EQ(edid[59] | (edid[61] >> 4) << 8, 1024);
    // Standard timing 1 is 1280 x 1024 (5:4) at 60 Hz.
    EXPECT_EQ(edid[38], 0x81);
    EXPECT_EQ(edid[39], 0x80);
}

// Messages the device does not understand are counted and change nothing.
TEST_F(RegisterTest, UnknownOrCutShortMessagesAreProtocolErrors) {
    const Bytes cases[] = {
        {0x7E, 0x01, 0x02},              // unknown code
        {0x02, 0x00, 0x01, 0xFC},        // register write cut short
        {0x22, 0x02, 0xFC, 0x10, 0x01},  // addressed list announcing more than it has
        {0x04, 0x04, 0x00, 0x10},        // indexed list cut short
    };
    uint64_t errors = 0;
    for (const Bytes& m : cases) {
        SCOPED_TRACE(testing::PrintToString(m));
        EXPECT_EQ(write(3, m), int(m.size()));
        EXPECT_EQ(dongle.stats().protocolErrors, ++errors);
        EXPECT_EQ(dongle.reg(0xFC10), 0);
    }
}

}  // namespace
}  // namespace emutest
