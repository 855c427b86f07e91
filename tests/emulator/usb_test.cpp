// SPDX-License-Identifier: MIT
// The device as libusb 0.1 shows it, and every injected fault as libusb 0.1
// reports it.
#include <cstring>
#include <string>

#include "EmuTestSupport.h"

namespace emutest {
namespace {

class BusTest : public ::testing::Test {
protected:
    void SetUp() override {
        emu::reset();
        usb_init();
    }
    void TearDown() override { emu::reset(); }
};

TEST_F(BusTest, DongleIdentity) {
    emu::plug();
    struct usb_device* d = findDevice();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->descriptor.idVendor, 0x0711);
    EXPECT_EQ(d->descriptor.bNumConfigurations, 1);
    ASSERT_NE(d->config, nullptr);
    EXPECT_EQ(d->config[0].bConfigurationValue, 1);
    ASSERT_EQ(d->config[0].bNumInterfaces, 1);
    const usb_interface_descriptor& i = d->config[0].interface[0].altsetting[0];
    EXPECT_EQ(i.bInterfaceNumber, 0);
    ASSERT_EQ(i.bNumEndpoints, 3);
    uint8_t addresses[3];
    for (int e = 0; e < 3; ++e) {
        EXPECT_EQ(i.endpoint[e].bmAttributes, USB_ENDPOINT_TYPE_BULK);
        addresses[e] = i.endpoint[e].bEndpointAddress;
    }
    EXPECT_EQ(Bytes(addresses, addresses + 3), (Bytes{0x81, 0x02, 0x03}));
    EXPECT_STREQ(d->bus->dirname, "001");
}

TEST_F(BusTest, BusListFollowsPlugOrderAndBusNumbers) {
    emu::plug({0x046D, 0xC52B, 1, false});
    emu::Device first = emu::plug();
    emu::Device second = emu::plug({emu::kDongleVendor, 0x0001, 2, true});
    usb_find_busses();
    usb_find_devices();
    usb_bus* bus1 = usb_get_busses();
    ASSERT_NE(bus1, nullptr);
    ASSERT_NE(bus1->next, nullptr);
    EXPECT_STREQ(bus1->next->dirname, "002");
    ASSERT_NE(bus1->devices, nullptr);
    EXPECT_EQ(bus1->devices->descriptor.idVendor, 0x046D);
    ASSERT_NE(bus1->devices->next, nullptr);
    EXPECT_EQ(bus1->devices->next->devnum, first.address());
    EXPECT_EQ(bus1->next->devices->devnum, second.address());
    EXPECT_EQ(findDevice(emu::kDongleVendor, 1)->descriptor.idProduct, 0x0001);
}

TEST_F(BusTest, UnplugAndReplug) {
    emu::Device d = emu::plug();
    usb_dev_handle* h = usb_open(findDevice());
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(usb_claim_interface(h, 0), 0);
    Bytes w = registerWrite(0xFC6C, 0xFF);
    ASSERT_EQ(usb_bulk_write(h, 3, reinterpret_cast<const char*>(w.data()), 6, 1000), 6);
    int oldAddress = d.address();

    d.unplug();
    EXPECT_EQ(usb_bulk_write(h, 3, reinterpret_cast<const char*>(w.data()), 6, 1000), -ENODEV);
    EXPECT_STREQ(usb_strerror(), std::strerror(ENODEV));
    EXPECT_EQ(usb_release_interface(h, 0), -ENODEV);
    EXPECT_EQ(usb_close(h), 0);
    EXPECT_EQ(findDevice(), nullptr) << "gone from the rescanned list";
    EXPECT_EQ(d.reg(0xFC6C), 0xFF) << "the model keeps its state until power returns";

    d.replug();
    EXPECT_NE(d.address(), oldAddress);
    EXPECT_EQ(d.reg(0xFC6C), 0x00) << "a replugged dongle powers up fresh";
    struct usb_device* again = findDevice();
    ASSERT_NE(again, nullptr);
    h = usb_open(again);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(usb_claim_interface(h, 0), 0);
    EXPECT_EQ(usb_bulk_write(h, 3, reinterpret_cast<const char*>(w.data()), 6, 1000), 6);
    usb_close(h);
}

TEST_F(BusTest, OpeningARecordOfAnUnpluggedDeviceFails) {
    emu::Device d = emu::plug();
    struct usb_device* dev = findDevice();
    d.unplug();
    EXPECT_EQ(usb_open(dev), nullptr);
    EXPECT_STREQ(usb_strerror(), std::strerror(ENODEV));
}

TEST_F(BusTest, FirstDongleThatCannotBeOpened) {
    emu::Device first = emu::plug();
    emu::plug();
    first.setOpenFails(true);
    EXPECT_EQ(usb_open(findDevice(emu::kDongleVendor, 0)), nullptr);
    EXPECT_STREQ(usb_strerror(), std::strerror(EACCES));
    usb_dev_handle* h = usb_open(findDevice(emu::kDongleVendor, 1));
    EXPECT_NE(h, nullptr) << "the second one opens";
    usb_close(h);
    EXPECT_EQ(emu::faultsFired(), 1u);
}

TEST_F(BusTest, KernelDriverBoundToInterfaceZero) {
    emu::Device d = emu::plug();
    d.setKernelDriver("usbvga");
    usb_dev_handle* h = usb_open(findDevice());
    ASSERT_NE(h, nullptr);
    char name[128] = {};
    EXPECT_EQ(usb_get_driver_np(h, 0, name, sizeof name), 0);
    EXPECT_STREQ(name, "usbvga");
    EXPECT_EQ(usb_set_configuration(h, 1), -EBUSY) << "the kernel driver holds the device";
    EXPECT_EQ(usb_claim_interface(h, 0), -EBUSY);

    EXPECT_EQ(usb_detach_kernel_driver_np(h, 0), 0);
    EXPECT_EQ(usb_get_driver_np(h, 0, name, sizeof name), -ENODATA);
    EXPECT_EQ(usb_detach_kernel_driver_np(h, 0), -ENODATA);
    EXPECT_EQ(usb_set_configuration(h, 1), 0);
    EXPECT_EQ(usb_claim_interface(h, 0), 0);
    usb_close(h);

    d.replug();
    EXPECT_EQ(d.kernelDriver(), "usbvga") << "bound again at the next plug";
}

TEST_F(BusTest, InjectedConfigurationAndClaimErrors) {
    struct Case {
        const char* name;
        void (emu::Device::*inject)(int) const;
        int error;
    };
    const Case cases[] = {
        {"set-configuration", &emu::Device::setSetConfigurationError, -EPIPE},
        {"claim", &emu::Device::setClaimError, -EBUSY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emu::reset();
        emu::Device d = emu::plug();
        (d.*c.inject)(c.error);
        usb_dev_handle* h = usb_open(findDevice());
        ASSERT_NE(h, nullptr);
        int config = usb_set_configuration(h, 1);
        int claim = usb_claim_interface(h, 0);
        EXPECT_EQ(c.inject == &emu::Device::setClaimError ? claim : config, c.error);
        EXPECT_STREQ(usb_strerror(), std::strerror(-c.error));
        EXPECT_EQ(emu::faultsFired(), 1u);
        usb_close(h);
    }
}

TEST_F(BusTest, CallsOnAForeignDeviceOrAWrongEndpoint) {
    emu::plug({0x1234, 0x0001, 1, false});
    emu::plug();
    usb_dev_handle* foreign = usb_open(findDevice(0x1234));
    usb_dev_handle* dongle = usb_open(findDevice());
    ASSERT_TRUE(foreign && dongle);
    char b[4] = {};
    EXPECT_EQ(usb_bulk_write(foreign, 2, b, 4, 1000), -ENOENT);
    EXPECT_EQ(usb_bulk_write(dongle, 4, b, 4, 1000), -ENOENT);
    EXPECT_EQ(usb_bulk_read(dongle, 2, b, 4, 1000), -ENOENT);
    EXPECT_EQ(usb_bulk_write(nullptr, 2, b, 4, 1000), -EINVAL);
    usb_close(foreign);
    usb_close(dongle);
}

TEST_F(BusTest, TwoHandlesCannotBothClaim) {
    emu::plug();
    usb_dev_handle* a = usb_open(findDevice());
    usb_dev_handle* b = usb_open(findDevice());
    EXPECT_EQ(usb_claim_interface(a, 0), 0);
    EXPECT_EQ(usb_claim_interface(b, 0), -EBUSY);
    usb_close(a);
    EXPECT_EQ(usb_claim_interface(b, 0), 0);
    usb_close(b);
}

// Transfers need the handle's own claim: a failed re-claim moves nothing.
TEST_F(BusTest, TransfersOnAnUnclaimedInterfaceFail) {
    emu::Device d = emu::plug();
    usb_dev_handle* a = usb_open(findDevice());
    usb_dev_handle* b = usb_open(findDevice());
    const char w[6] = {0x02, 0x00, 0x01, char(0xFC), 0x10, 0x01};
    char r[4] = {};
    EXPECT_EQ(usb_bulk_write(a, 3, w, 6, 1000), -EPERM);
    EXPECT_EQ(usb_bulk_read(a, 0x81, r, 4, 1000), -EPERM);
    EXPECT_EQ(usb_claim_interface(a, 0), 0);
    EXPECT_EQ(usb_bulk_write(b, 3, w, 6, 1000), -EBUSY) << "another handle holds it";
    EXPECT_EQ(usb_bulk_write(a, 3, w, 6, 1000), 6);
    EXPECT_EQ(usb_release_interface(a, 0), 0);
    EXPECT_EQ(usb_bulk_write(a, 3, w, 6, 1000), -EPERM);
    EXPECT_EQ(d.stats().registerWrites, 1u);
    usb_close(a);
    usb_close(b);
}

// Faults at precise points of the traffic.
class ScheduledFaultTest : public DongleTest {};

struct ScheduledCase {
    const char* name;
    emu::Fault fault;
    int expectedResult;      // of the call that is hit
    int callsBeforeHit;      // 6-byte register writes that succeed first
    uint64_t writesApplied;  // register writes the device decoded
    bool pluggedAfter;
};

TEST_F(ScheduledFaultTest, CallCountedFaults) {
    using emu::FaultAction;
    using emu::FaultTrigger;
    const ScheduledCase cases[] = {
        {"unplug after 2 calls on ep 3", {FaultAction::Unplug, FaultTrigger::Calls, 3, 2}, -ENODEV, 2, 2, false},
        {"time-out after 1 call", {FaultAction::Timeout, FaultTrigger::Calls, 3, 1}, -ETIMEDOUT, 1, 1, true},
        {"error at once on any endpoint", {FaultAction::Error, FaultTrigger::Calls, 0, 0, -EPIPE}, -EPIPE, 0, 0, true},
        {"unplug after 9 bytes: mid-message", {FaultAction::Unplug, FaultTrigger::Bytes, 3, 9}, -ENODEV, 1, 1, false},
        {"unplug after 12 bytes: on a call boundary",
         {FaultAction::Unplug, FaultTrigger::Bytes, 3, 12},
         -ENODEV,
         2,
         2,
         false},
    };
    for (const ScheduledCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        emu::schedule(dongle, c.fault);
        Bytes w = registerWrite(0xFC10, 0x01);
        for (int i = 0; i < c.callsBeforeHit; ++i) ASSERT_EQ(write(3, w), 6) << "call " << i;
        EXPECT_EQ(write(3, w), c.expectedResult);
        EXPECT_STREQ(usb_strerror(), std::strerror(-c.expectedResult));
        EXPECT_EQ(dongle.stats().registerWrites, c.writesApplied);
        EXPECT_EQ(dongle.plugged(), c.pluggedAfter);
        EXPECT_EQ(write(3, w), c.pluggedAfter ? 6 : -ENODEV) << "the fault fires once";
        EXPECT_EQ(emu::faultsFired(), 1u);
    }
}

// Faults on endpoint 2 cut a transfer mid-header, mid-data or between chunks.
TEST_F(ScheduledFaultTest, UnplugInsideATransfer) {
    struct Case {
        const char* name;
        uint64_t bytes;
        uint32_t headersSeen, dataSeen;
    };
    const Case cases[] = {
        {"mid-header", 10, 0, 0},
        {"between header and data", 21, 1, 0},
        {"mid-data", 21 + 100, 1, 100},
        {"between chunks", 21 + 4096, 1, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        emu::schedule(dongle, {emu::FaultAction::Unplug, emu::FaultTrigger::Bytes, 2, c.bytes});
        Bytes stream = transferHeader({0, 64, 32, 64, 32, 0x4000, 0x4000, 0x0E, 8192});
        stream.resize(21 + 8192, 0x33);
        size_t pos = 0;
        int result = 0;
        for (size_t piece : {size_t(21), size_t(4096), size_t(4096)}) {
            result = write(2, Bytes(stream.begin() + pos, stream.begin() + pos + piece));
            if (result < 0) break;
            pos += piece;
        }
        EXPECT_EQ(result, -ENODEV);
        EXPECT_FALSE(dongle.plugged());
        EXPECT_EQ(dongle.stats().transferHeaders, c.headersSeen);
        EXPECT_EQ(dongle.stats().dataBytes, c.dataSeen);
    }
}

TEST_F(ScheduledFaultTest, StickyTimeoutOnTheInEndpoint) {
    emu::schedule(dongle, {emu::FaultAction::Timeout, emu::FaultTrigger::Calls, 1, 1, 0, true});
    Bytes answer;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(write(3, registerRead(0xFC01)), 3);
    EXPECT_EQ(read(answer, 1), 1);
    EXPECT_EQ(read(answer, 1), -ETIMEDOUT);
    EXPECT_EQ(read(answer, 1), -ETIMEDOUT);
    EXPECT_EQ(write(3, registerWrite(0xFC10, 1)), 6) << "other endpoints still work";
    EXPECT_EQ(emu::faultsFired(), 2u);
    emu::clearFaults(dongle);
    EXPECT_EQ(read(answer, 1), 1);
}

}  // namespace
}  // namespace emutest
