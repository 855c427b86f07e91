// SPDX-License-Identifier: MIT
// The command interface: what each command sends, what it returns, and the
// mode set that reports whether the mode was set.
#include <array>
#include <cerrno>

#include "dongle/zv_ioctl.h"
#include "tests/support/emu_fixture.h"

namespace {

using Command = EmulatedDongle;

int run(zv_handle* h, zv_command c) { return zv_ioctl(h, 0, &c); }

TEST_F(Command, SetModeReportsWhetherTheModeWasSet) {
    struct {
        unsigned index;
        int result;
        int status;
    } const cases[] = {
        {22, 0, ZV_MODE_SET_DONE},        {0, 0, ZV_MODE_SET_DONE},         {42, -1, ZV_MODE_SET_IMPOSSIBLE},
        {34, -1, ZV_MODE_SET_IMPOSSIBLE}, {88, -1, ZV_MODE_SET_IMPOSSIBLE}, {200, -1, ZV_MODE_SET_IMPOSSIBLE},
    };
    attach();
    for (const auto& c : cases) {
        forget();
        EXPECT_EQ(run(handle, zvSetModeCommand(c.index)), c.result) << c.index;
        EXPECT_EQ(handle->device->mode_set_status, c.status) << c.index;
        ASSERT_FALSE(x15host::logLines().empty());
        EXPECT_EQ(x15host::logLines()[0].text, "KVQ: zv_handle_command\n") << c.index;
    }
    forget();
    EXPECT_EQ(run(handle, zvSetModeCommand(200)), -1);
    EXPECT_EQ(logTexts(),
              (std::vector<std::string>{"KVQ: zv_handle_command\n", "KVQ: zvVgaModeSetting_DDR SetModeInfo failed\n"}));
}

// The result says whether the mode was set: a failed read of the PLL
// status sets nothing, a clock list that did not arrive leaves the clock
// unset. Index 22's sequence: the PLL read is the first read, the clock
// list endpoint 3's fourteenth message.
TEST_F(Command, SetModeFailsExactlyWhenAMessageThatSetsTheModeFailed) {
    struct {
        const char* what;
        int endpoint;
        uint64_t callsBefore;
        int result;
        int listLength;  // byte 1 of the list that failed; 0: no list
    } const cases[] = {
        {"the PLL status read", 0x81, 0, 0, 0},
        {"the clock list", 3, 13, -1, 0x1A},
        {"the timing list", 3, 14, -1, 0x2C},  // with the pulse: the PLL reads 0
    };
    for (const auto& c : cases) {
        SetUp();
        attach();
        forget();
        failAfter(dongle, emu::FaultAction::Error, c.endpoint, c.callsBefore);
        EXPECT_EQ(run(handle, zvSetModeCommand(22)), c.result) << c.what;
        EXPECT_EQ(emu::faultsFired(), 1u) << c.what;
        int failed = 0;
        for (const emu::TransferRecord& r : emu::transfers()) {
            if (r.result >= 0) continue;
            ++failed;
            EXPECT_EQ(r.endpoint, c.endpoint) << c.what;
            if (c.listLength) {
                ASSERT_GE(r.data.size(), 2u) << c.what;
                EXPECT_EQ(r.data[0], 0x04) << c.what;
                EXPECT_EQ(r.data[1], c.listLength) << c.what;
            }
        }
        EXPECT_EQ(failed, 1) << c.what;
        TearDown();
    }
}

TEST_F(Command, SetModeOnALostDongleFails) {
    attach();
    dongle.unplug();
    EXPECT_EQ(run(handle, zvSetModeCommand(22)), -1);
    EXPECT_EQ(handle->device->mode_set_status, ZV_MODE_SET_INCOMPLETE);
}

// The status tells the dongle object whether a re-attach could ever set the
// mode: not for an index without a mode, again once a known index failed
// only on the wire.
TEST_F(Command, StatusTellsWhetherARetryCanSetTheMode) {
    attach();
    ASSERT_EQ(run(handle, zvSetModeCommand(42)), -1);
    EXPECT_EQ(handle->device->mode_set_status, ZV_MODE_SET_IMPOSSIBLE);
    usb_close(handle->usb->udev);  // what the dongle object does on -1
    handle->usb->udev = nullptr;

    // A resolution change sets a known mode while the handle is closed.
    EXPECT_EQ(run(handle, zvSetModeCommand(22)), -1);
    EXPECT_EQ(handle->device->mode_set_status, ZV_MODE_SET_INCOMPLETE);
    ASSERT_EQ(zv_re_dongle(handle), 1);
    EXPECT_EQ(run(handle, zvSetModeCommand(22)), 0);
    EXPECT_EQ(handle->device->mode_set_status, ZV_MODE_SET_DONE);
    EXPECT_EQ(dongle.scanout().width, 1024);
}

TEST_F(Command, TransferInThe32BitMode) {
    attach();
    ASSERT_EQ(run(handle, zvSetModeCommand(22)), 0);
    forget();
    std::vector<uint8_t> pixels(28 * 2 * 4, 0xEE);
    EXPECT_EQ(run(handle, zvTransferCommand(0, 0, 28, 2, pixels.data())), 0);
    const std::vector<Bytes> out = messages(2);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(hexText(out[0]), "11 00 00 00 00 1C 00 02 00 1C 00 02 00 00 40 00 40 0E E0 00 00");
    EXPECT_EQ(out[1], pixels);
    const zv_device* d = handle->device;
    EXPECT_EQ(d->req_src_width, 28);
    EXPECT_EQ(d->req_dst_height, 2);
    EXPECT_EQ(d->req_data, pixels.data());

    forget();
    EXPECT_EQ(run(handle, zvTransferCommand(0, 0, 0, 2, pixels.data())), 0);
    EXPECT_EQ(sizes(2), std::vector<int>{21});  // announces 0 bytes, sends none

    failAfter(dongle, emu::FaultAction::Error, 2);
    EXPECT_EQ(run(handle, zvTransferCommand(0, 0, 28, 2, pixels.data())), -1);
}

TEST_F(Command, OverlayOffAndOn) {
    attach();
    ASSERT_EQ(run(handle, zvSetModeCommand(0)), 0);
    std::vector<uint8_t> yuy2(64 * 32 * 2, 0x80);
    ASSERT_EQ(run(handle, zvOverlayCommand(10, 10, 64, 32, 4, 64, 32, yuy2.data(), 0, 0x4000, 0x4000)), 0);
    EXPECT_EQ(handle->device->overlay_toggle, 1);
    EXPECT_TRUE(dongle.overlay().on);

    forget();
    EXPECT_EQ(run(handle, zvOverlayCommand(0, 0, 0, 0, RVCMD_OVERLAY_OFF, 0, 0, nullptr, 0, 0, 0)), 0);
    const std::vector<Bytes> out = messages(3);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(hexText(out[0]), "02 00 01 FB 60 00");
    EXPECT_EQ(requestedSleeps(), std::vector<unsigned>{100000});
    EXPECT_EQ(handle->device->overlay_toggle, 1);
    EXPECT_FALSE(dongle.overlay().on);

    failAfter(dongle, emu::FaultAction::Error, 3);
    EXPECT_EQ(run(handle, zvOverlayCommand(10, 10, 64, 32, 4, 64, 32, yuy2.data(), 0, 0x4000, 0x4000)), -1);
}

TEST_F(Command, ReadEdid) {
    attach();
    std::array<uint8_t, 512> block{};
    EXPECT_EQ(run(handle, zvReadEdidCommand(block.data())), 0);
    EXPECT_EQ(block, dongle.edid());

    // A failed read leaves the destination as it was.
    block.fill(0xA5);
    failAfter(dongle, emu::FaultAction::Error, 0x81);
    EXPECT_EQ(run(handle, zvReadEdidCommand(block.data())), -1);
    EXPECT_EQ(std::count(block.begin(), block.end(), 0xA5), 512);

    forget();
    EXPECT_EQ(run(handle, zvReadEdidCommand(nullptr)), -1);
    EXPECT_TRUE(emu::transfers().empty());
}

TEST_F(Command, OtherCodesAndRequestsDoNothing) {
    attach();
    for (uint8_t code : {0, 21, 99, 255}) {
        zv_command c{};
        c.cmd = code;
        c.word1 = 22;
        EXPECT_EQ(zv_ioctl(handle, 0, &c), 0) << int(code);
    }
    zv_command c = zvSetModeCommand(22);
    EXPECT_EQ(zv_ioctl(handle, 1, &c), -1);
    EXPECT_TRUE(emu::transfers().empty());
    EXPECT_TRUE(x15host::logLines().empty());
}

}  // namespace
