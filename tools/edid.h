// SPDX-License-Identifier: MIT
// Decoding of a monitor's EDID block into what a person wants to know about
// the monitor. Pure: bytes in, a record out, for any input bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace edid {

constexpr size_t kBlockSize = 128;

struct StandardTiming {
    int width = 0, height = 0, refreshHz = 0;
};

// An 18-byte detailed timing descriptor, of the base block or of a CTA-861
// extension block.
struct DetailedTiming {
    int block = 0;  // the block it was found in
    int pixelClockKHz = 0;
    // Vertical sizes are those of one field when the timing is interlaced.
    int hActive = 0, hBlank = 0, vActive = 0, vBlank = 0;
    int hFrontPorch = 0, hSync = 0, vFrontPorch = 0, vSync = 0;
    int widthMm = 0, heightMm = 0;  // image size
    bool interlaced = false;
    // Digital sync only: the polarity of horizontal sync (composite or
    // separate) and of vertical sync (separate); analog sync has none.
    bool hSyncKnown = false, hSyncPositive = false;
    bool vSyncKnown = false, vSyncPositive = false;
    double refreshHz = 0;  // frames per second, fields when interlaced
    double lineRateKHz = 0;
};

// The monitor range limits descriptor (tag 0xFD): the rates the monitor
// accepts, limits included.
struct RangeLimits {
    bool present = false;
    int minVerticalHz = 0, maxVerticalHz = 0;
    int minHorizontalKHz = 0, maxHorizontalKHz = 0;
    int maxPixelClockMHz = 0;  // 0: not given
};

struct Info {
    bool headerValid = false;    // 00 FF FF FF FF FF FF 00
    bool checksumValid = false;  // every block present sums to 0 mod 256
    int extensionBlocks = 0;     // as announced by byte 126
    int badChecksumBlock = -1;   // first block whose sum is not 0, or -1
    std::string manufacturer;    // three letters
    uint16_t productCode = 0;
    uint32_t serialNumber = 0;
    int week = 0, year = 0;
    int version = 0, revision = 0;
    int widthCm = 0, heightCm = 0;  // physical size; 0 when not given
    std::string monitorName;        // from a name descriptor, or empty
    bool hasPreferredMode = false;  // the first detailed timing
    DetailedTiming preferredMode;
    std::vector<DetailedTiming> detailedTimings;  // base block first, then extensions
    RangeLimits rangeLimits;
    std::vector<StandardTiming> standardTimings;  // used slots only
};

// Decodes the base block and checks the checksums of the blocks that the
// data hold (at most the announced extensions). False when fewer than 128
// bytes are given; every other input yields a record to look at.
bool decode(const uint8_t* data, size_t size, Info* info);

// The lines ravixctl prints for a decoded block.
std::string describe(const Info& info);

// The bytes of the base block and of the extension blocks it announces (as
// far as the data hold them) as hex, 16 bytes a line: what edid-decode and
// other tools read back.
std::string hexDump(const uint8_t* data, size_t size);

}  // namespace edid
