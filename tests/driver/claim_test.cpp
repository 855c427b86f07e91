// SPDX-License-Identifier: MIT
// Discovery, claim, re-attach, enumeration and close with the emulator's
// faults.
#include <cerrno>

#include "dongle/zv_transport.h"
#include "tests/support/emu_fixture.h"

namespace {

using Claim = EmulatedDongle;

bool logged(const char* text) { return x15host::logCount(text) > 0; }

TEST_F(Claim, StartingRegistersInOrder) {
    handle = zv_new_device();
    ASSERT_EQ(zv_find_dongle(handle), 1);
    EXPECT_EQ(handle->claimed, 1);
    EXPECT_EQ(handle->timeout, 10000);
    EXPECT_EQ(handle->bus_index, 0);
    EXPECT_EQ(handle->dev_index, 0);
    EXPECT_EQ(handle->device->overlay_double_buffer, 1);
    EXPECT_EQ(handle->device->overlay_toggle, 0);
    std::vector<std::string> out;
    for (const Bytes& m : messages(3)) out.push_back(hexText(m));
    EXPECT_EQ(out, (std::vector<std::string>{"02 00 01 FB FF 81", "05 01 FC", "02 00 01 FC 6F 00", "02 00 01 FC 6C FF",
                                             "02 00 01 FC 6D 22"}));
    // The read's answer comes between the first two writes.
    const std::vector<emu::TransferRecord> all = emu::transfers();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[2].endpoint, 0x81);
    EXPECT_EQ(logTexts(), std::vector<std::string>{"KVQ: zv_find_dongle: a dongle found at 0-0\n"});
}

TEST_F(Claim, KernelDriverIsLoggedAndDetached) {
    dongle.setKernelDriver("vgadrv");
    handle = zv_new_device();
    ASSERT_EQ(zv_find_dongle(handle), 1);
    EXPECT_TRUE(logged("KVQ: zv_claim_device: driver (vgadrv) already attached to device\n"));
    EXPECT_EQ(dongle.kernelDriver(), "");
    EXPECT_EQ(handle->claimed, 1);
}

// A dongle that cannot be claimed, or does not take its starting registers,
// is not attached: the search fails, the handle is closed again, nothing
// after the failing call is sent, and later transfers are refused without
// reaching the bus.
TEST_F(Claim, FailedClaimIsAFailedAttach) {
    struct {
        const char* name;
        int setConfigurationError, claimError;
        int failingEndpoint;            // 0: none; else the first call on it fails
        std::vector<std::string> sent;  // on endpoint 3
        int claimed;
    } const cases[] = {
        {"configuration refused", -EBUSY, 0, 0, {}, 0},
        {"interface refused", 0, -EBUSY, 0, {}, 0},
        {"first starting register refused", 0, 0, 3, {"02 00 01 FB FF 81"}, 1},
        {"starting register read unanswered", 0, 0, 0x81, {"02 00 01 FB FF 81", "05 01 FC"}, 1},
    };
    for (const auto& c : cases) {
        SetUp();
        dongle.setSetConfigurationError(c.setConfigurationError);
        dongle.setClaimError(c.claimError);
        if (c.failingEndpoint) failAfter(dongle, emu::FaultAction::Error, c.failingEndpoint);
        handle = zv_new_device();
        EXPECT_EQ(zv_find_dongle(handle), 0) << c.name;
        EXPECT_EQ(handle->usb->udev, nullptr) << c.name;
        EXPECT_EQ(handle->claimed, c.claimed) << c.name;
        EXPECT_EQ(x15host::logCount("KVQ: usb_error_grab: "), 1) << c.name;
        std::vector<std::string> sent;
        for (const Bytes& m : messages(3)) sent.push_back(hexText(m));
        EXPECT_EQ(sent, c.sent) << c.name;
        forget();
        uint8_t v = 0;
        EXPECT_EQ(WriteRegisterByte(handle->device, 0xFBFF, 0x81), 18) << c.name;
        EXPECT_EQ(ReadRegisterByte(handle->device, 0xFC01, &v), 18) << c.name;
        EXPECT_TRUE(emu::transfers().empty()) << c.name;
        TearDown();
    }
}

// A re-attach whose claim fails closes its new handle as well; the interface
// is free for the attempt after it.
TEST_F(Claim, FailedReclaimClosesItsHandle) {
    attach();
    usb_close(handle->usb->udev);  // lost, as the dongle object closes it
    handle->usb->udev = nullptr;
    dongle.setClaimError(-EBUSY);
    EXPECT_EQ(zv_re_dongle(handle), 0);
    EXPECT_EQ(handle->usb->udev, nullptr);
    EXPECT_TRUE(emu::transfers().empty());
    dongle.setClaimError(0);
    ASSERT_EQ(zv_re_dongle(handle), 1);
    EXPECT_EQ(WriteRegisterByte(handle->device, 0xFCB0, 0x00), 0);
}

TEST_F(Claim, UnopenableFirstDongleEndsTheSearch) {
    const emu::Device second = emu::plug();
    dongle.setOpenFails(true);
    handle = zv_new_device();
    EXPECT_EQ(zv_find_dongle(handle), 0);
    EXPECT_EQ(logTexts(), std::vector<std::string>{"KVQ: zv_find_dongle: a dongle found at 0-0\n"});
    EXPECT_EQ(handle->usb->udev, nullptr);
    EXPECT_EQ(second.stats().registerWrites, 0u);
}

TEST_F(Claim, FirstDongleInListOrderIsTaken) {
    struct {
        const char* name;
        std::vector<emu::DeviceOptions> before;  // plugged ahead of the second dongle
        int bus, dev;
    } const cases[] = {
        {"two dongles on one bus", {}, 0, 0},
        {"foreign device first", {emu::DeviceOptions{0x046d, 0xc077, 1, false}}, 0, 1},
    };
    for (const auto& c : cases) {
        emu::reset();
        for (const emu::DeviceOptions& s : c.before) emu::plug(s);
        const emu::Device first = emu::plug();
        const emu::Device other = emu::plug();
        handle = zv_new_device();
        ASSERT_EQ(zv_find_dongle(handle), 1) << c.name;
        EXPECT_EQ(handle->bus_index, c.bus) << c.name;
        EXPECT_EQ(handle->dev_index, c.dev) << c.name;
        EXPECT_GT(first.stats().registerWrites, 0u) << c.name;
        EXPECT_EQ(other.stats().registerWrites, 0u) << c.name;
        dropAllRecords();
    }
}

TEST_F(Claim, PositionsCountBusesInListOrder) {
    emu::reset();
    emu::plug(emu::DeviceOptions{0x046d, 0xc077, 1, false});
    emu::plug(emu::DeviceOptions{emu::kDongleVendor, 0x1234, 3, true});
    handle = zv_new_device();
    ASSERT_EQ(zv_find_dongle(handle), 1);
    EXPECT_EQ(handle->bus_index, 1);
    EXPECT_EQ(handle->dev_index, 0);
    EXPECT_TRUE(logged("KVQ: zv_find_dongle: a dongle found at 1-0\n"));
}

TEST_F(Claim, ReattachAfterTheDongleWasLost) {
    attach();
    dongle.unplug();
    EXPECT_EQ(WriteRegisterByte(handle->device, 0xFCB0, 0x00), 20);
    // The dongle object closes the handle on a failed transfer.
    usb_close(handle->usb->udev);
    handle->usb->udev = nullptr;
    EXPECT_EQ(zv_re_dongle(handle), 0);
    dongle.replug();
    ASSERT_EQ(zv_re_dongle(handle), 1);
    EXPECT_TRUE(logged("KVQ: zv_re_dongle: a dongle found at 0-0\n"));
    EXPECT_EQ(WriteRegisterByte(handle->device, 0xFCB0, 0x00), 0);
}

TEST_F(Claim, ReattachOverAHandleLeftOpenClaimsAgain) {
    attach();
    // An earlier re-attach that failed after its claim left its handle open.
    ASSERT_EQ(zv_re_dongle(handle), 1);
    EXPECT_EQ(x15host::logCount("usb_error_grab"), 0);
    forget();
    EXPECT_EQ(WriteRegisterByte(handle->device, 0xFCB0, 0x00), 0);
}

TEST_F(Claim, CloseWritesTheLastRegisterAndFreesTheRecords) {
    attach();
    zv_close(handle);
    handle = nullptr;
    EXPECT_EQ(zv_devices, nullptr);
    std::vector<Bytes> out = messages(3);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(hexText(out[0]), "02 00 01 FC B0 20");
    // The interface is free again for a new claim.
    handle = zv_new_device();
    ASSERT_EQ(zv_find_dongle(handle), 1);
    EXPECT_EQ(handle->claimed, 1);
    EXPECT_EQ(x15host::logCount("usb_error_grab"), 0);
}

TEST_F(Claim, CloseWithoutAnOpenHandleDoesNothing) {
    handle = zv_new_device();
    zv_close(handle);
    zv_close(nullptr);
    EXPECT_EQ(zv_devices, handle);
    EXPECT_TRUE(emu::transfers().empty());
}

TEST_F(Claim, EnumerationRecordsEveryDongleOnce) {
    emu::plug(emu::DeviceOptions{0x046d, 0xc077, 1, false});
    const emu::Device second = emu::plug();
    attach();  // the first dongle, at 0-0
    EXPECT_EQ(do_usb_enumerate(), 0);
    EXPECT_EQ(do_usb_enumerate(), 0);
    int records = 0;
    for (zv_handle* h = zv_devices; h; h = h->next) ++records;
    EXPECT_EQ(records, 2);
    zv_handle* added = zv_devices;  // newest first
    ASSERT_NE(added, handle);
    EXPECT_EQ(added->bus_index, 0);
    EXPECT_EQ(added->dev_index, 2);
    EXPECT_NE(added->usb->dev, nullptr);
    EXPECT_EQ(added->usb->udev, nullptr);
    EXPECT_EQ(second.stats().registerWrites, 0u);
}

}  // namespace
