// SPDX-License-Identifier: MIT
// The dongle's USB messages, built by small pure functions that write into a
// caller's buffer and return the advanced write pointer. Nothing here touches
// USB, so every message can be compared byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wire {

// Bulk endpoints of interface 0.
constexpr int kDataEndpoint = 2;      // transfer headers and the pixels after them
constexpr int kRegisterEndpoint = 3;  // register writes, reads, lists, EDID request
constexpr int kInEndpoint = 1;        // answers; its address is 0x81
constexpr int kInEndpointAddress = 0x81;

// One libusb call moves at most this much; pixel data go out in pieces of at
// most kDataPiece bytes per message.
constexpr int kUsbChunk = 65536;
constexpr int kDataPiece = 1 << 20;

// First bytes of the host-to-dongle messages.
constexpr uint8_t kRegisterWrite = 0x02;
constexpr uint8_t kRegisterRead = 0x05;
constexpr uint8_t kEdidRequest = 0x23;
constexpr uint8_t kTransferHeader = 0x11;
constexpr uint8_t kAddressedList = 0x22;
constexpr uint8_t kIndexedList = 0x04;

constexpr int kRegisterWriteSize = 6;
constexpr int kRegisterReadSize = 3;
constexpr int kEdidRequestSize = 4;
constexpr int kTransferHeaderSize = 21;
constexpr int kEdidSize = 512;
constexpr int kIndexedListHeader = 3;    // 0x04, bytes after the header, 0x00
constexpr int kAddressedListHeader = 2;  // 0x22, number of entries

// Scale field of a transfer header meaning 1:1 (source size x 16384 / target).
constexpr uint16_t kScaleOne = 0x4000;

constexpr uint8_t* putByte(uint8_t* p, uint32_t v) {
    *p++ = uint8_t(v);
    return p;
}

constexpr uint8_t* putLe16(uint8_t* p, uint32_t v) {
    p = putByte(p, v);
    return putByte(p, v >> 8);
}

constexpr uint8_t* putLe24(uint8_t* p, uint32_t v) {
    p = putLe16(p, v);
    return putByte(p, v >> 16);
}

// Single register write: 02 00 01, address high byte first, value.
constexpr uint8_t* putRegisterWrite(uint8_t* p, uint16_t address, uint8_t value) {
    p = putByte(p, kRegisterWrite);
    p = putByte(p, 0x00);
    p = putByte(p, 0x01);
    p = putByte(p, address >> 8);
    p = putByte(p, address);
    return putByte(p, value);
}

// Register read request: 05, address low byte first. Answered by one byte.
constexpr uint8_t* putRegisterRead(uint8_t* p, uint16_t address) {
    p = putByte(p, kRegisterRead);
    return putLe16(p, address);
}

// EDID request: 23 00 00 00. Answered by 512 bytes.
constexpr uint8_t* putEdidRequest(uint8_t* p) {
    p = putByte(p, kEdidRequest);
    p = putByte(p, 0);
    p = putByte(p, 0);
    return putByte(p, 0);
}

// What a transfer header announces; every field goes out as its low 16 bits,
// address and length as their low 24 bits.
struct TransferHeader {
    uint32_t address = 0;  // byte address in dongle memory
    uint32_t srcWidth = 0, srcHeight = 0;
    uint32_t dstWidth = 0, dstHeight = 0;
    uint32_t scaleX = kScaleOne, scaleY = kScaleOne;
    uint8_t code = 0;     // source pixel code
    uint32_t length = 0;  // data bytes that follow on the data endpoint
};

constexpr uint8_t* putTransferHeader(uint8_t* p, const TransferHeader& h) {
    p = putByte(p, kTransferHeader);
    p = putLe24(p, h.address);
    p = putByte(p, 0x00);
    p = putLe16(p, h.srcWidth);
    p = putLe16(p, h.srcHeight);
    p = putLe16(p, h.dstWidth);
    p = putLe16(p, h.dstHeight);
    p = putLe16(p, h.scaleX);
    p = putLe16(p, h.scaleY);
    p = putByte(p, h.code);
    return putLe24(p, h.length);
}

// Indexed register list of page 0xFC: begin one with beginIndexedList, add
// (register low byte, value) pairs in write order, then endIndexedList fills
// in the byte count and returns the message length.
constexpr uint8_t* beginIndexedList(uint8_t* list) {
    list[0] = kIndexedList;
    list[1] = 0;
    list[2] = 0x00;
    return list + kIndexedListHeader;
}

constexpr uint8_t* putIndexedPair(uint8_t* p, uint8_t index, uint8_t value) {
    p = putByte(p, index);
    return putByte(p, value);
}

constexpr int endIndexedList(uint8_t* list, const uint8_t* end) {
    const int length = int(end - list);
    list[1] = uint8_t(length - kIndexedListHeader);  // twice the number of pairs
    return length;
}

// Addressed register list: 22, number of entries, then (address high, address
// low, value) entries applied in list order.
constexpr uint8_t* beginAddressedList(uint8_t* list) {
    list[0] = kAddressedList;
    list[1] = 0;
    return list + kAddressedListHeader;
}

constexpr uint8_t* putAddressedEntry(uint8_t* p, uint16_t address, uint8_t value) {
    p = putByte(p, address >> 8);
    p = putByte(p, address);
    return putByte(p, value);
}

// A value of count bytes into the registers from address on, low byte first.
constexpr uint8_t* putAddressedValue(uint8_t* p, uint16_t address, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) p = putAddressedEntry(p, uint16_t(address + i), uint8_t(value >> (8 * i)));
    return p;
}

constexpr int endAddressedList(uint8_t* list, const uint8_t* end) {
    const int length = int(end - list);
    list[1] = uint8_t((length - kAddressedListHeader) / 3);
    return length;
}

// Pixel format codes of the transfers: the header's source code and the bytes
// per pixel the data are counted in. The dongle's memory itself always holds
// 3 bytes per pixel.
struct PixelFormatInfo {
    uint8_t headerCode;
    int bytesPerPixel;
};

constexpr PixelFormatInfo pixelFormatInfo(int format) {
    switch (format) {
        case 1: return {0x08, 3};
        case 2: return {0x0E, 4};
        case 3: return {0x04, 2};
        case 4: return {0x8A, 2};
        case 5: return {0x00, 1};
        case 6: return {0x00, 3};
        default: return {0x00, 0};
    }
}

// Bytes of dongle memory per frame pixel.
constexpr int kMemoryBytesPerPixel = 3;

}  // namespace wire
