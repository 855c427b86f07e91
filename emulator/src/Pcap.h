// SPDX-License-Identifier: MIT
// Capture of bulk transfers in the usbmon binary format (pcap link type 220,
// 64-byte headers): a submission record and a completion record per call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace emu::detail {

// The 64-byte usbmon packet header, in host byte order.
struct UsbmonHeader {
    uint64_t id;           // URB id, shared by the submission and its completion
    uint8_t type;          // 'S' submission, 'C' completion
    uint8_t transferType;  // 3 = bulk
    uint8_t endpoint;      // endpoint address, 0x80 set for IN
    uint8_t device;        // device address
    uint16_t bus;
    char setupFlag;  // '-': no setup packet
    char dataFlag;   // 0: data follows; '<' or '>' none
    int64_t seconds;
    int32_t microseconds;
    int32_t status;     // -EINPROGRESS on submission, result on completion
    uint32_t length;    // bytes asked for (S) or moved (C)
    uint32_t captured;  // data bytes in this record
    uint8_t setup[8];
    int32_t interval;
    int32_t startFrame;
    uint32_t transferFlags;
    uint32_t descriptors;
};
static_assert(sizeof(UsbmonHeader) == 64, "usbmon mmapped header is 64 bytes");
static_assert(offsetof(UsbmonHeader, seconds) == 16 && offsetof(UsbmonHeader, length) == 32 &&
                  offsetof(UsbmonHeader, setup) == 40 && offsetof(UsbmonHeader, descriptors) == 60,
              "usbmon header layout");

constexpr uint32_t kLinkTypeUsbmonMmapped = 220;

struct UsbmonEvent {
    uint64_t id;
    uint8_t endpoint;
    uint8_t device;
    uint16_t bus;
    int64_t seconds;
    int32_t microseconds;
};

// Fills a header; pure so tests can check its bytes.
UsbmonHeader usbmonHeader(const UsbmonEvent& event, char type, int32_t status, uint32_t length, uint32_t captured);

class PcapWriter {
public:
    ~PcapWriter() { close(); }
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    // One bulk call: OUT data go with the submission, IN data with the completion.
    void bulk(const UsbmonEvent& event, bool in, int requested, int result, const uint8_t* data, size_t dataLength);
    void flush();

private:
    void record(const UsbmonHeader& header, const uint8_t* data);
    FILE* file_ = nullptr;
};

}  // namespace emu::detail
