// SPDX-License-Identifier: MIT
#include "Pcap.h"

#include <cerrno>
#include <cstring>

namespace emu::detail {

namespace {

struct PcapFileHeader {
    uint32_t magic = 0xA1B2C3D4;
    uint16_t versionMajor = 2;
    uint16_t versionMinor = 4;
    int32_t thisZone = 0;
    uint32_t sigFigs = 0;
    uint32_t snapLength = 0x40000;
    uint32_t linkType = kLinkTypeUsbmonMmapped;
};
static_assert(sizeof(PcapFileHeader) == 24, "pcap file header");

struct PcapRecordHeader {
    uint32_t seconds, microseconds, captured, original;
};
static_assert(sizeof(PcapRecordHeader) == 16, "pcap record header");

constexpr uint8_t kBulk = 3;

}  // namespace

UsbmonHeader usbmonHeader(const UsbmonEvent& e, char type, int32_t status, uint32_t length, uint32_t captured) {
    UsbmonHeader h;
    std::memset(&h, 0, sizeof h);
    h.id = e.id;
    h.type = uint8_t(type);
    h.transferType = kBulk;
    h.endpoint = e.endpoint;
    h.device = e.device;
    h.bus = e.bus;
    h.setupFlag = '-';
    h.dataFlag = captured ? 0 : (e.endpoint & 0x80 ? '<' : '>');
    h.seconds = e.seconds;
    h.microseconds = e.microseconds;
    h.status = status;
    h.length = length;
    h.captured = captured;
    h.transferFlags = e.endpoint & 0x80 ? 0x200 : 0;  // the kernel's direction-in flag
    return h;
}

bool PcapWriter::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    PcapFileHeader header;
    std::fwrite(&header, sizeof header, 1, file_);
    std::fflush(file_);
    return true;
}

void PcapWriter::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void PcapWriter::flush() {
    if (file_) std::fflush(file_);
}

void PcapWriter::record(const UsbmonHeader& h, const uint8_t* data) {
    PcapRecordHeader r{uint32_t(h.seconds), uint32_t(h.microseconds), uint32_t(sizeof h) + h.captured,
                       uint32_t(sizeof h) + h.captured};
    std::fwrite(&r, sizeof r, 1, file_);
    std::fwrite(&h, sizeof h, 1, file_);
    if (h.captured) std::fwrite(data, 1, h.captured, file_);
}

void PcapWriter::bulk(const UsbmonEvent& e, bool in, int requested, int result, const uint8_t* data,
                      size_t dataLength) {
    if (!file_) return;
    uint32_t asked = uint32_t(requested < 0 ? 0 : requested);
    uint32_t moved = uint32_t(result < 0 ? 0 : result);
    int32_t status = result < 0 ? result : 0;
    if (in) {
        record(usbmonHeader(e, 'S', -EINPROGRESS, asked, 0), nullptr);
        record(usbmonHeader(e, 'C', status, moved, uint32_t(dataLength)), data);
    } else {
        record(usbmonHeader(e, 'S', -EINPROGRESS, asked, uint32_t(dataLength)), data);
        record(usbmonHeader(e, 'C', status, moved, 0), nullptr);
    }
    std::fflush(file_);
}

}  // namespace emu::detail
