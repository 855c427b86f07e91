// SPDX-License-Identifier: MIT
// The driver over one emulated dongle, with the pauses of a mode set recorded
// instead of slept and the driver's log kept by the host.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "dongle/zv_driver.h"
#include "dongle/zv_sleep.h"
#include "emu/Emulator.h"
#include "tests/support/bytes.h"
#include "x15host/log.h"

inline std::vector<unsigned>& requestedSleeps() {
    static std::vector<unsigned> sleeps;
    return sleeps;
}

inline void recordSleep(unsigned microseconds) { requestedSleeps().push_back(microseconds); }

// Frees every driver record, also those zv_close leaves alone (no open handle).
inline void dropAllRecords() {
    while (zv_devices) {
        zv_handle* h = zv_devices;
        if (h->usb && h->usb->udev) {
            zv_close(h);
            continue;
        }
        zv_devices = h->next;
        free(h->device);
        free(h->usb);
        free(h);
    }
}

class EmulatedDongle : public ::testing::Test {
public:
    // Data of the calls on one endpoint address (0x81 for IN), in order.
    static std::vector<Bytes> messages(uint8_t endpoint) {
        std::vector<Bytes> out;
        for (const emu::TransferRecord& r : emu::transfers())
            if (r.endpoint == endpoint) out.push_back(r.data);
        return out;
    }

protected:
    void SetUp() override {
        emu::reset();
        dongle = emu::plug();
        zv_init();
        zv::setSleepFunction(recordSleep);
        requestedSleeps().clear();
        x15host::clearLog();
    }

    void TearDown() override {
        dropAllRecords();
        zv::setSleepFunction(nullptr);
        emu::reset();
    }

    // Finds and claims the first dongle, then forgets the claim's traffic.
    zv_device* attach() {
        handle = zv_new_device();
        EXPECT_EQ(zv_find_dongle(handle), 1);
        forget();
        return handle->device;
    }

    void forget() {
        emu::clearTransfers();
        x15host::clearLog();
        requestedSleeps().clear();
    }

    // Makes a call on the endpoint (0: any) fail once `calls` more went through.
    static void failAfter(const emu::Device& device, emu::FaultAction action, int endpoint, uint64_t calls = 0) {
        emu::Fault fault;
        fault.action = action;
        fault.endpoint = endpoint;
        fault.count = calls;
        emu::schedule(device, fault);
    }

    static std::vector<int> sizes(uint8_t endpoint) {
        std::vector<int> out;
        for (const emu::TransferRecord& r : emu::transfers())
            if (r.endpoint == endpoint) out.push_back(r.requested);
        return out;
    }

    static std::vector<std::string> logTexts() {
        std::vector<std::string> out;
        for (const auto& line : x15host::logLines()) out.push_back(line.text);
        return out;
    }

    emu::Device dongle;
    zv_handle* handle = nullptr;
};
