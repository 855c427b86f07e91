// SPDX-License-Identifier: MIT
// The text forms of devices, faults and wire settings, and control commands.
#include <unistd.h>

#include <chrono>
#include <functional>

#include "EmuTestSupport.h"

namespace emutest {
namespace {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override { usb_init(); }
    void TearDown() override { emu::reset(); }
};

TEST_F(ConfigTest, AcceptedSettings) {
    struct Case {
        const char *devices, *faults, *wire;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"", "", "", [] { EXPECT_EQ(emu::devices().size(), 1u); }},
        {"3", "", "", [] { EXPECT_EQ(emu::devices().size(), 3u); }},
        {"046d:c52b, dongle@2", "", "",
         [] {
             auto d = emu::devices();
             ASSERT_EQ(d.size(), 2u);
             EXPECT_EQ(emu::firstDongle().id(), d[1].id());
             EXPECT_EQ(d[1].busNumber(), 2);
             EXPECT_EQ(findDevice(0x046D)->descriptor.idProduct, 0xC52B);
         }},
        {"2", "open-fails@1", "",
         [] {
             EXPECT_EQ(usb_open(findDevice(emu::kDongleVendor, 0)), nullptr);
             usb_dev_handle* h = usb_open(findDevice(emu::kDongleVendor, 1));
             EXPECT_NE(h, nullptr);
             usb_close(h);
         }},
        {"1", "kernel-driver=holder, claim-error=EIO", "",
         [] {
             usb_dev_handle* h = usb_open(findDevice());
             char name[32] = {};
             EXPECT_EQ(usb_get_driver_np(h, 0, name, sizeof name), 0);
             EXPECT_STREQ(name, "holder");
             usb_detach_kernel_driver_np(h, 0);
             EXPECT_EQ(usb_claim_interface(h, 0), -EIO);
             usb_close(h);
         }},
        {"1", "timeout:ep=3:calls=1", "timed,rate=1000",
         [] {
             usb_dev_handle* h = usb_open(findDevice());
             const char w[6] = {0x02, 0x00, 0x01, char(0xFC), 0x10, 0x01};
             EXPECT_EQ(usb_claim_interface(h, 0), 0);
             EXPECT_EQ(usb_bulk_write(h, 3, w, 6, 1000), 6);
             EXPECT_EQ(usb_bulk_write(h, 3, w, 6, 1000), -ETIMEDOUT);
             EXPECT_EQ(emu::wire().bytesPerSecond, 1000.0);
             EXPECT_TRUE(emu::wire().timed);
             usb_close(h);
         }},
        {"1", "timeout:ep=3:calls=1", "null,timeout-scale=0.05",
         [] {
             // The call that times out first waits 5 % of its 1000 ms time-out.
             usb_dev_handle* h = usb_open(findDevice());
             const char w[6] = {0x02, 0x00, 0x01, char(0xFC), 0x10, 0x01};
             EXPECT_EQ(usb_claim_interface(h, 0), 0);
             EXPECT_EQ(usb_bulk_write(h, 3, w, 6, 1000), 6);
             const auto before = std::chrono::steady_clock::now();
             EXPECT_EQ(usb_bulk_write(h, 3, w, 6, 1000), -ETIMEDOUT);
             EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50));
             EXPECT_EQ(emu::wire().timeoutScale, 0.05);
             EXPECT_TRUE(emu::wire().nullSink);
             usb_close(h);
         }},
        {"1", "", "usb2",
         [] {
             EXPECT_TRUE(emu::wire().usb2);
             EXPECT_EQ(emu::wire().callLatencyUs, emu::kUsb2CallLatencyUs);
             EXPECT_EQ(emu::wire().bytesPerSecond, emu::kBulkBytesPerSecond);
         }},
        {"1", "", "usb2,latency-us=40,rate=1000000",
         [] {
             EXPECT_EQ(emu::wire().callLatencyUs, 40.0);
             EXPECT_EQ(emu::wire().bytesPerSecond, 1000000.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.devices) + " | " + c.faults + " | " + c.wire);
        std::string error;
        ASSERT_TRUE(emu::configure(c.devices, c.faults, c.wire, &error)) << error;
        c.check();
    }
}

TEST_F(ConfigTest, RefusedSettingsSayWhy) {
    struct Case {
        const char *devices, *faults, *wire, *mention;
    };
    const Case cases[] = {
        {"two", "", "", "two"},
        {"1", "unplug:ep=7", "", "ep=7"},
        {"1", "error=EFOO", "", "EFOO"},
        {"1", "melt", "", "melt"},
        {"1", "open-fails@9", "", "open-fails"},
        {"1", "", "fast", "fast"},
        {"1", "", "timeout-scale=2", "timeout-scale=2"},
        {"1", "", "timeout-scale=soon", "timeout-scale=soon"},
        {"1", "", "latency-us=40", "usb2"},
        {"1", "", "usb2,latency-us=-1", "latency-us=-1"},
        {"1", "", "usb2,latency-us=", "latency-us="},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(emu::configure(c.devices, c.faults, c.wire, &error));
        EXPECT_NE(error.find(c.mention), std::string::npos) << error;
    }
}

TEST_F(ConfigTest, ControlCommands) {
    emu::reset();
    emu::Device d = emu::plug();
    EXPECT_EQ(emu::control("unplug").rfind("ok", 0), 0u);
    EXPECT_FALSE(d.plugged());
    EXPECT_NE(emu::control("replug 1").find("plugged=1"), std::string::npos);
    EXPECT_TRUE(d.plugged());

    std::string path = ::testing::TempDir() + "emu_control.png";
    EXPECT_EQ(emu::control("snapshot " + path).rfind("error", 0), 0u) << "no mode, no picture";
    d.setReg(0xFC36, 8);
    d.setReg(0xFC38, 4);
    EXPECT_EQ(emu::control("snapshot " + path), "ok " + path);
    emu::Image png;
    EXPECT_TRUE(emu::loadPng(path, png));
    EXPECT_EQ(png.width, 8);
    unlink(path.c_str());

    // A lasting claim failure set and cleared through the socket's commands.
    EXPECT_EQ(emu::control("fault claim-error=EBUSY,set-config-error=EIO,open-fails,kernel-driver=holder"), "ok");
    EXPECT_EQ(usb_open(findDevice()), nullptr);
    EXPECT_EQ(emu::control("clear-lasting").rfind("ok", 0), 0u);
    usb_dev_handle* h = usb_open(findDevice());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(usb_get_driver_np(h, 0, nullptr, 0), -ENODATA);
    EXPECT_EQ(usb_set_configuration(h, 1), 0);
    EXPECT_EQ(usb_claim_interface(h, 0), 0);
    usb_close(h);
    EXPECT_EQ(emu::control("clear-lasting 5"), "error no such device");

    EXPECT_EQ(emu::control("fault unplug:calls=0"), "ok");
    EXPECT_NE(emu::control("status").find("mode=8x4"), std::string::npos);
    EXPECT_EQ(emu::control("explode").rfind("error", 0), 0u);
    EXPECT_EQ(emu::control("unplug 5"), "error no such device");
}

}  // namespace
}  // namespace emutest
