// SPDX-License-Identifier: MIT
// Test support: messages as the driver sends them, and a fixture that puts a
// fresh dongle on the emulated bus and opens it through the libusb stand-in.
#pragma once

#include <gtest/gtest.h>
#include <usb.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "emu/Emulator.h"

namespace emutest {

using Bytes = std::vector<uint8_t>;

inline Bytes registerWrite(uint16_t address, uint8_t value) {
    return {0x02, 0x00, 0x01, uint8_t(address >> 8), uint8_t(address), value};
}

inline Bytes registerRead(uint16_t address) { return {0x05, uint8_t(address), uint8_t(address >> 8)}; }

inline Bytes monitorDataRequest() { return {0x23, 0x00, 0x00, 0x00}; }

// Pairs of (low byte of a 0xFC register, value).
inline Bytes indexedList(std::initializer_list<std::pair<uint8_t, uint8_t>> pairs) {
    Bytes m{0x04, uint8_t(2 * pairs.size()), 0x00};
    for (auto [index, value] : pairs) {
        m.push_back(index);
        m.push_back(value);
    }
    return m;
}

inline Bytes addressedList(std::initializer_list<std::pair<uint16_t, uint8_t>> entries) {
    Bytes m{0x22, uint8_t(entries.size())};
    for (auto [address, value] : entries) {
        m.push_back(uint8_t(address >> 8));
        m.push_back(uint8_t(address));
        m.push_back(value);
    }
    return m;
}

struct Header {
    uint32_t address = 0;
    uint16_t srcWidth = 0, srcHeight = 0, dstWidth = 0, dstHeight = 0;
    uint16_t hScale = 0x4000, vScale = 0x4000;
    uint8_t code = 0;
    uint32_t length = 0;
};

inline Bytes transferHeader(const Header& h) {
    auto w16 = [](Bytes& b, uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    Bytes b{0x11, uint8_t(h.address), uint8_t(h.address >> 8), uint8_t(h.address >> 16), 0x00};
    w16(b, h.srcWidth);
    w16(b, h.srcHeight);
    w16(b, h.dstWidth);
    w16(b, h.dstHeight);
    w16(b, h.hScale);
    w16(b, h.vScale);
    b.push_back(h.code);
    b.push_back(uint8_t(h.length));
    b.push_back(uint8_t(h.length >> 8));
    b.push_back(uint8_t(h.length >> 16));
    return b;
}

// Mode size and format registers as the format list sets them.
inline Bytes formatList(uint16_t width, uint16_t height, uint8_t format) {
    return indexedList({{0x36, uint8_t(width)},
                        {0x37, uint8_t(width >> 8)},
                        {0x38, uint8_t(height)},
                        {0x39, uint8_t(height >> 8)},
                        {0x34, format}});
}

// Finds the n-th device with the vendor id on the rescanned bus list.
inline struct usb_device* findDevice(uint16_t vendor = emu::kDongleVendor, int n = 0) {
    usb_find_busses();
    usb_find_devices();
    for (usb_bus* bus = usb_get_busses(); bus; bus = bus->next)
        for (struct usb_device* d = bus->devices; d; d = d->next)
            if (d->descriptor.idVendor == vendor && n-- == 0) return d;
    return nullptr;
}

// A fresh emulator with one dongle, opened and claimed.
class DongleTest : public ::testing::Test {
protected:
    void SetUp() override {
        emu::reset();
        dongle = emu::plug();
        usb_init();
        open();
    }
    void TearDown() override {
        if (handle) usb_close(handle);
        handle = nullptr;
        emu::reset();
    }

    void open() {
        struct usb_device* dev = findDevice();
        ASSERT_NE(dev, nullptr);
        handle = usb_open(dev);
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(usb_set_configuration(handle, 1), 0);
        ASSERT_EQ(usb_claim_interface(handle, 0), 0);
    }

    int write(int endpoint, const Bytes& bytes) {
        return usb_bulk_write(handle, endpoint, reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), 1000);
    }
    // Sends bytes on endpoint 2 in pieces of the given sizes (the last one repeated).
    void writeChunked(const Bytes& bytes, const std::vector<size_t>& pieces) {
        size_t pos = 0, i = 0;
        while (pos < bytes.size()) {
            size_t n = std::min(pieces[std::min(i++, pieces.size() - 1)], bytes.size() - pos);
            ASSERT_EQ(write(2, Bytes(bytes.begin() + pos, bytes.begin() + pos + n)), int(n));
            pos += n;
        }
    }
    int read(Bytes& out, int size) {
        out.assign(size_t(size), 0);
        int r = usb_bulk_read(handle, 1, reinterpret_cast<char*>(out.data()), size, 1000);
        out.resize(r > 0 ? size_t(r) : 0);
        return r;
    }
    void transfer(const Header& h, const Bytes& data) {
        ASSERT_EQ(write(2, transferHeader(h)), 21);
        if (!data.empty()) {
            ASSERT_EQ(write(2, data), int(data.size()));
        }
    }

    emu::Device dongle;
    usb_dev_handle* handle = nullptr;
};

}  // namespace emutest
