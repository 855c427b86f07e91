// SPDX-License-Identifier: MIT
// Bulk transport and register access over the emulated dongle.
#include <array>
#include <cerrno>
#include <functional>

#include "dongle/wire.h"
#include "dongle/zv_transfer.h"
#include "dongle/zv_transport.h"
#include "tests/support/emu_fixture.h"

namespace {

using Transport = EmulatedDongle;

struct Call {
    const char* name;
    std::function<int(zv_device*)> run;
};

std::vector<Call> everyTransportCall() {
    static uint8_t buffer[512];
    return {
        {"send",
         [](zv_device* d) {
             int s;
             return sisusb_send_bulk_msg(d, 3, 4, nullptr, buffer, 0, &s, 0, 0);
         }},
        {"receive",
         [](zv_device* d) {
             int s;
             return sisusb_recv_bulk_msg(d, 1, 1, buffer, 0, &s, 0);
         }},
        {"register read", [](zv_device* d) { return ReadRegisterByte(d, 0xFC01, buffer); }},
        {"register write", [](zv_device* d) { return WriteRegisterByte(d, 0xFCB0, 0x20); }},
        {"block command", [](zv_device* d) { return SendBlockCommand(d, 3, buffer, 0, 6); }},
        {"EDID", [](zv_device* d) { return zvReadEDID(d, buffer, 512); }},
        {"transfer",
         [](zv_device* d) { return zvTransferBlock(d, 2, 2, 2, 2, 2, 0, 0, 0, 6, 0x4000, 0x4000, buffer, 0, 0); }},
    };
}

TEST_F(Transport, NothingMovesBeforeTheClaimOrAfterTheHandleIsClosed) {
    zv_handle* unclaimed = zv_new_device();
    for (const Call& c : everyTransportCall()) EXPECT_EQ(c.run(unclaimed->device), 18) << c.name;

    zv_device* d = attach();
    usb_close(handle->usb->udev);
    handle->usb->udev = nullptr;
    for (const Call& c : everyTransportCall()) EXPECT_EQ(c.run(d), 18) << c.name;
    EXPECT_TRUE(emu::transfers().empty());
    EXPECT_TRUE(x15host::logLines().empty());
}

TEST_F(Transport, RegisterWriteAndRead) {
    zv_device* d = attach();
    dongle.setReg(0xFC01, 0x5A);
    EXPECT_EQ(WriteRegisterByte(d, 0x1FCB0, 0x120), 0);  // higher bits dropped
    uint8_t value = 0;
    EXPECT_EQ(ReadRegisterByte(d, 0xFC01, &value), 0);
    EXPECT_EQ(value, 0x5A);
    const std::vector<Bytes> out = messages(3);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(hexText(out[0]), "02 00 01 FC B0 20");
    EXPECT_EQ(hexText(out[1]), "05 01 FC");
    EXPECT_EQ(sizes(0x81), std::vector<int>{1});
    EXPECT_EQ(dongle.reg(0xFCB0), 0x20);
}

TEST_F(Transport, SendsAreCutIntoCallsOfAtMost64KiB) {
    struct {
        int length;
        std::vector<int> calls;
    } const cases[] = {
        {0, {}}, {1, {1}}, {65536, {65536}}, {65537, {65536, 1}}, {3 * 65536 + 5, {65536, 65536, 65536, 5}},
    };
    zv_device* d = attach();
    std::vector<uint8_t> data(4 * 65536, 0x11);
    for (const auto& c : cases) {
        // A header announcing the bytes keeps the dongle in step.
        ASSERT_EQ(zvZorvek_VGA_TX_Cmd(d, 0, c.length, 1, c.length, 1, 0x4000, 0x4000, 5, c.length), 0);
        emu::clearTransfers();
        EXPECT_EQ(SendBlockCommand(d, 2, data.data(), 1, c.length), 0) << c.length;
        EXPECT_EQ(sizes(2), c.calls) << c.length;
    }
    EXPECT_EQ(dongle.stats().protocolErrors, 0u);
}

TEST_F(Transport, FailedCallIsReportedAndKept) {
    zv_device* d = attach();
    emu::Fault fault;
    fault.action = emu::FaultAction::Error;
    fault.endpoint = 3;
    fault.error = -EPIPE;
    emu::schedule(dongle, fault);
    EXPECT_EQ(WriteRegisterByte(d, 0xFCB0, 0x20), 20);
    EXPECT_EQ(usberr, -EPIPE);
    ASSERT_EQ(x15host::logLines().size(), 1u);
    EXPECT_EQ(x15host::logLines()[0].type, 5);
    EXPECT_EQ(x15host::logLines()[0].text.rfind("KVQ: usb_error_grab: ", 0), 0u);

    fault.error = -EIO;
    emu::schedule(dongle, fault);
    EXPECT_EQ(WriteRegisterByte(d, 0xFCB0, 0x20), 20);
    EXPECT_EQ(usberr, -EIO);
    ASSERT_EQ(x15host::logLines().size(), 2u);
    EXPECT_EQ(x15host::logLines()[1].text.rfind("KVQ: usb_error_grab: ", 0), 0u);

    // A later success leaves a success in usberr.
    EXPECT_EQ(WriteRegisterByte(d, 0xFCB0, 0x20), 0);
    EXPECT_EQ(usberr, 6);
}

TEST_F(Transport, EdidRead) {
    zv_device* d = attach();
    std::array<uint8_t, 512> block{};
    EXPECT_EQ(zvReadEDID(d, block.data(), 512), 0);
    EXPECT_EQ(block, dongle.edid());
    const std::vector<Bytes> out = messages(3);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(hexText(out[0]), "23 00 00 00");
    EXPECT_EQ(sizes(0x81), std::vector<int>{512});
}

TEST_F(Transport, EdidBufferIsCheckedBeforeAnythingIsSent) {
    zv_device* d = attach();
    uint8_t small[511];
    EXPECT_EQ(zvReadEDID(d, small, 511), 20);
    EXPECT_EQ(zvReadEDID(d, nullptr, 512), 20);
    EXPECT_TRUE(emu::transfers().empty());
    // Nothing is left waiting: the next read gets its own answer.
    std::array<uint8_t, 512> block{};
    EXPECT_EQ(zvReadEDID(d, block.data(), 600), 0);
    EXPECT_EQ(block, dongle.edid());
}

}  // namespace
