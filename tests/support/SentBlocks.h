// SPDX-License-Identifier: MIT
// The blocks of the desktop the emulated dongle was sent, read back from the
// transfer headers in its traffic log.
#pragma once
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "emu/Emulator.h"

// A transfer header as the dongle received it on endpoint 2.
struct SentBlock {
    int x, y;  // on the dongle's frame
    int w, h;  // source size, equal to the target size
    int scaleX, scaleY;
    uint32_t length;
};

inline bool operator==(const SentBlock& a, const SentBlock& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

inline std::ostream& operator<<(std::ostream& os, const SentBlock& b) {
    return os << b.w << "x" << b.h << " at (" << b.x << "," << b.y << ")";
}

inline SentBlock block(int x, int y, int w, int h) { return SentBlock{x, y, w, h, 0x4000, 0x4000, 0}; }

// A transfer as the dongle read it from endpoint 2: its header and the
// data after it, whatever bulk calls carried them (the deferred mode sends
// an update's transfers as one stream in large calls).
struct StreamedTransfer {
    std::vector<uint8_t> header;  // 21 bytes
    std::vector<uint8_t> data;
};

// The transfers on endpoint 2 in the traffic log since it was last cleared:
// the successful calls' bytes read as headers and the data each announces.
inline std::vector<StreamedTransfer> streamedTransfers() {
    std::vector<uint8_t> stream;
    for (const emu::TransferRecord& r : emu::transfers())
        if (r.endpoint == 2 && r.direction == emu::Direction::Out && r.result >= 0)
            stream.insert(stream.end(), r.data.begin(), r.data.end());
    std::vector<StreamedTransfer> out;
    for (size_t at = 0; at + 21 <= stream.size() && stream[at] == 0x11;) {
        const uint8_t* d = stream.data() + at;
        const size_t length = d[18] | d[19] << 8 | size_t(d[20]) << 16;
        const size_t end = std::min(stream.size(), at + 21 + length);
        out.push_back(StreamedTransfer{{d, d + 21}, {stream.begin() + long(at + 21), stream.begin() + long(end)}});
        at = end;
    }
    return out;
}

// The blocks in the traffic log (since it was last cleared), at the 3 bytes
// per pixel of the device's scanout.
inline std::vector<SentBlock> sentBlocks(const emu::Device& device) {
    const int pitch = device.scanout().pitch;
    std::vector<SentBlock> out;
    for (const StreamedTransfer& t : streamedTransfers()) {
        const uint8_t* d = t.header.data();
        auto le16 = [d](int i) { return int(d[i] | d[i + 1] << 8); };
        const uint32_t address = d[1] | d[2] << 8 | uint32_t(d[3]) << 16;
        out.push_back(SentBlock{pitch ? int(address % pitch) / 3 : 0, pitch ? int(address / pitch) : 0, le16(5),
                                le16(7), le16(13), le16(15), d[18] | d[19] << 8 | uint32_t(d[20]) << 16});
    }
    return out;
}
