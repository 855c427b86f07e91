// SPDX-License-Identifier: MIT
#include "tools/edid.h"

#include <algorithm>
#include <cstdio>

namespace edid {
namespace {

constexpr uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr size_t kStandardTimings = 38;  // eight 2-byte slots
constexpr size_t kDescriptors = 54;      // four 18-byte descriptors
constexpr size_t kDescriptorSize = 18;
constexpr uint8_t kNameTag = 0xFC;
constexpr uint8_t kRangeLimitsTag = 0xFD;
constexpr uint8_t kCtaExtensionTag = 0x02;

bool blockSumsToZero(const uint8_t* block) {
    unsigned sum = 0;
    for (size_t i = 0; i < kBlockSize; ++i) sum += block[i];
    return (sum & 0xFF) == 0;
}

// The blocks the data hold of those the base block announces.
size_t blocksPresent(const uint8_t* data, size_t size) { return std::min(size / kBlockSize, size_t(1) + data[126]); }

// Three letters of five bits each, 1 = 'A'.
std::string manufacturerId(uint8_t hi, uint8_t lo) {
    const unsigned w = unsigned(hi) << 8 | lo;
    std::string id;
    for (int shift : {10, 5, 0}) {
        const unsigned letter = (w >> shift) & 0x1F;
        id += (letter >= 1 && letter <= 26) ? char('A' + letter - 1) : '?';
    }
    return id;
}

// Slot bytes: (width / 8 - 31), then aspect ratio in bits 7-6 and
// refresh - 60 in bits 5-0. 01 01 (and 00 00) mark an unused slot.
bool standardTiming(const uint8_t* slot, int version, int revision, StandardTiming* t) {
    if ((slot[0] == 0x01 && slot[1] == 0x01) || slot[0] == 0x00) return false;
    t->width = (slot[0] + 31) * 8;
    switch (slot[1] >> 6) {
        case 0:  // 16:10 since 1.3, 1:1 before
            t->height = (version > 1 || revision >= 3) ? t->width * 10 / 16 : t->width;
            break;
        case 1: t->height = t->width * 3 / 4; break;
        case 2: t->height = t->width * 4 / 5; break;
        default: t->height = t->width * 9 / 16; break;
    }
    t->refreshHz = (slot[1] & 0x3F) + 60;
    return true;
}

// A detailed timing descriptor: pixel clock in 10 kHz units, active and
// blanking sizes with their high nibbles in bytes 4 and 7, porches and sync
// widths with their high bits in byte 11, the image size in millimetres and
// the flags of byte 17 (interlace; sync kind and polarities).
DetailedTiming detailedTiming(const uint8_t* d, int block) {
    DetailedTiming t;
    t.block = block;
    t.pixelClockKHz = (d[0] | d[1] << 8) * 10;
    t.hActive = d[2] | (d[4] & 0xF0) << 4;
    t.hBlank = d[3] | (d[4] & 0x0F) << 8;
    t.vActive = d[5] | (d[7] & 0xF0) << 4;
    t.vBlank = d[6] | (d[7] & 0x0F) << 8;
    t.hFrontPorch = d[8] | (d[11] & 0xC0) << 2;
    t.hSync = d[9] | (d[11] & 0x30) << 4;
    t.vFrontPorch = (d[10] >> 4) | (d[11] & 0x0C) << 2;
    t.vSync = (d[10] & 0x0F) | (d[11] & 0x03) << 4;
    t.widthMm = d[12] | (d[14] & 0xF0) << 4;
    t.heightMm = d[13] | (d[14] & 0x0F) << 8;
    const uint8_t flags = d[17];
    t.interlaced = flags & 0x80;
    switch (flags & 0x18) {
        case 0x18:  // digital, separate sync
            t.vSyncKnown = true;
            t.vSyncPositive = flags & 0x04;
            t.hSyncKnown = true;
            t.hSyncPositive = flags & 0x02;
            break;
        case 0x10:  // digital, composite sync
            t.hSyncKnown = true;
            t.hSyncPositive = flags & 0x02;
            break;
        default:  // analog sync
            break;
    }
    const int hTotal = t.hActive + t.hBlank, vTotal = t.vActive + t.vBlank;
    t.lineRateKHz = hTotal > 0 ? double(t.pixelClockKHz) / hTotal : 0;
    t.refreshHz = vTotal > 0 ? t.lineRateKHz * 1000.0 / vTotal : 0;
    return t;
}

// Rates of a range limits descriptor. EDID 1.4 adds 255 to a maximum (and
// to its minimum) when the flags of byte 4 say so.
RangeLimits rangeLimits(const uint8_t* d) {
    RangeLimits r;
    r.present = true;
    const uint8_t offsets = d[4];
    const int vMaxOffset = (offsets & 0x02) ? 255 : 0;
    const int vMinOffset = (offsets & 0x03) == 0x03 ? 255 : 0;
    const int hMaxOffset = (offsets & 0x08) ? 255 : 0;
    const int hMinOffset = (offsets & 0x0C) == 0x0C ? 255 : 0;
    r.minVerticalHz = d[5] + vMinOffset;
    r.maxVerticalHz = d[6] + vMaxOffset;
    r.minHorizontalKHz = d[7] + hMinOffset;
    r.maxHorizontalKHz = d[8] + hMaxOffset;
    r.maxPixelClockMHz = d[9] * 10;
    return r;
}

// Text of a display descriptor: up to 13 characters ended by a line feed.
std::string descriptorText(const uint8_t* d) {
    std::string text;
    for (size_t i = 5; i < kDescriptorSize && d[i] != 0x0A; ++i)
        text += (d[i] >= 0x20 && d[i] < 0x7F) ? char(d[i]) : '?';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The detailed timings of a CTA-861 extension: byte 2 gives where they
// begin; they run in 18-byte steps up to the checksum byte and end at the
// first one with a pixel clock of 0.
void ctaDetailedTimings(const uint8_t* block, int index, std::vector<DetailedTiming>* out) {
    if (block[0] != kCtaExtensionTag) return;
    const size_t first = block[2];
    if (first < 4) return;
    for (size_t at = first; at + kDescriptorSize <= kBlockSize - 1; at += kDescriptorSize) {
        if ((block[at] | block[at + 1]) == 0) break;
        out->push_back(detailedTiming(block + at, index));
    }
}

}  // namespace

bool decode(const uint8_t* data, size_t size, Info* info) {
    *info = Info{};
    if (!data || size < kBlockSize) return false;
    const uint8_t* b = data;
    info->headerValid = true;
    for (size_t i = 0; i < sizeof kHeader; ++i) info->headerValid &= b[i] == kHeader[i];
    info->manufacturer = manufacturerId(b[8], b[9]);
    info->productCode = uint16_t(b[10] | b[11] << 8);
    info->serialNumber = uint32_t(b[12]) | uint32_t(b[13]) << 8 | uint32_t(b[14]) << 16 | uint32_t(b[15]) << 24;
    info->week = b[16];
    info->year = 1990 + b[17];
    info->version = b[18];
    info->revision = b[19];
    if (b[21] && b[22]) {  // one of them alone gives an aspect ratio, not a size
        info->widthCm = b[21];
        info->heightCm = b[22];
    }

    for (size_t slot = 0; slot < 8; ++slot) {
        StandardTiming t;
        if (standardTiming(b + kStandardTimings + 2 * slot, info->version, info->revision, &t))
            info->standardTimings.push_back(t);
    }
    for (size_t i = 0; i < 4; ++i) {
        const uint8_t* d = b + kDescriptors + i * kDescriptorSize;
        if (d[0] | d[1]) {
            info->detailedTimings.push_back(detailedTiming(d, 0));
        } else if (d[3] == kNameTag && info->monitorName.empty()) {
            info->monitorName = descriptorText(d);
        } else if (d[3] == kRangeLimitsTag && !info->rangeLimits.present) {
            info->rangeLimits = rangeLimits(d);
        }
    }
    if (!info->detailedTimings.empty()) {
        info->hasPreferredMode = true;
        info->preferredMode = info->detailedTimings.front();
    }

    info->extensionBlocks = b[126];
    const size_t blocks = blocksPresent(data, size);
    for (size_t i = 1; i < blocks; ++i) ctaDetailedTimings(data + i * kBlockSize, int(i), &info->detailedTimings);
    for (size_t i = 0; i < blocks; ++i) {
        if (!blockSumsToZero(data + i * kBlockSize)) {
            info->badChecksumBlock = int(i);
            break;
        }
    }
    info->checksumValid = info->badChecksumBlock < 0;
    return true;
}

namespace {

const char* polarity(bool known, bool positive) {
    if (!known) return "";
    return positive ? ", sync +" : ", sync -";
}

}  // namespace

std::string describe(const Info& info) {
    std::string out;
    char line[200];
    auto add = [&out, &line](int n) {
        if (n > 0) out.append(line, std::min(size_t(n), sizeof line - 1));
    };
    add(snprintf(line, sizeof line, "header: %s\n", info.headerValid ? "valid" : "INVALID"));
    if (info.checksumValid)
        add(snprintf(line, sizeof line, "checksum: valid\n"));
    else
        add(snprintf(line, sizeof line, "checksum: INVALID (block %d)\n", info.badChecksumBlock));
    add(snprintf(line, sizeof line, "version: %d.%d\n", info.version, info.revision));
    add(snprintf(line, sizeof line, "manufacturer: %s\n", info.manufacturer.c_str()));
    add(snprintf(line, sizeof line, "product: 0x%04X\n", info.productCode));
    add(snprintf(line, sizeof line, "serial: %u\n", unsigned(info.serialNumber)));
    add(snprintf(line, sizeof line, "made: week %d of %d\n", info.week, info.year));
    if (!info.monitorName.empty()) add(snprintf(line, sizeof line, "name: %s\n", info.monitorName.c_str()));
    if (info.widthCm)
        add(snprintf(line, sizeof line, "physical size: %d x %d cm\n", info.widthCm, info.heightCm));
    else
        add(snprintf(line, sizeof line, "physical size: not given\n"));
    if (info.hasPreferredMode) {
        const DetailedTiming& t = info.preferredMode;
        add(snprintf(line, sizeof line, "preferred mode: %dx%d @ %.2f Hz (%.2f MHz)\n", t.hActive, t.vActive,
                     t.refreshHz, t.pixelClockKHz / 1000.0));
    } else {
        add(snprintf(line, sizeof line, "preferred mode: none\n"));
    }
    add(snprintf(line, sizeof line, "detailed timings:%s\n", info.detailedTimings.empty() ? " none" : ""));
    for (const DetailedTiming& t : info.detailedTimings) {
        std::string from;
        if (t.block > 0) from = " (extension block " + std::to_string(t.block) + ")";
        // An interlaced timing gives the lines of one field; the frame has two.
        add(snprintf(line, sizeof line, "  %dx%d%s @ %.2f Hz, %.2f kHz, %.2f MHz, image %d x %d mm%s\n", t.hActive,
                     t.interlaced ? 2 * t.vActive : t.vActive, t.interlaced ? " interlaced" : "", t.refreshHz,
                     t.lineRateKHz, t.pixelClockKHz / 1000.0, t.widthMm, t.heightMm, from.c_str()));
        add(snprintf(line, sizeof line, "    horizontal: %d front porch, %d sync, %d back porch%s\n", t.hFrontPorch,
                     t.hSync, t.hBlank - t.hFrontPorch - t.hSync, polarity(t.hSyncKnown, t.hSyncPositive)));
        add(snprintf(line, sizeof line, "    vertical: %d front porch, %d sync, %d back porch%s\n", t.vFrontPorch,
                     t.vSync, t.vBlank - t.vFrontPorch - t.vSync, polarity(t.vSyncKnown, t.vSyncPositive)));
    }
    const RangeLimits& r = info.rangeLimits;
    if (!r.present) {
        add(snprintf(line, sizeof line, "range limits: none\n"));
    } else {
        add(snprintf(line, sizeof line, "range limits: %d-%d Hz vertical, %d-%d kHz horizontal", r.minVerticalHz,
                     r.maxVerticalHz, r.minHorizontalKHz, r.maxHorizontalKHz));
        if (r.maxPixelClockMHz) add(snprintf(line, sizeof line, ", pixel clock up to %d MHz", r.maxPixelClockMHz));
        out += '\n';
    }
    add(snprintf(line, sizeof line, "standard timings:%s\n", info.standardTimings.empty() ? " none" : ""));
    for (const StandardTiming& t : info.standardTimings)
        add(snprintf(line, sizeof line, "  %dx%d @ %d Hz\n", t.width, t.height, t.refreshHz));
    add(snprintf(line, sizeof line, "extension blocks: %d\n", info.extensionBlocks));
    return out;
}

std::string hexDump(const uint8_t* data, size_t size) {
    std::string out;
    if (!data || size < kBlockSize) return out;
    const size_t bytes = blocksPresent(data, size) * kBlockSize;
    char hex[4];
    for (size_t i = 0; i < bytes; ++i) {
        snprintf(hex, sizeof hex, "%02x", data[i]);
        out += hex;
        out += (i % 16 == 15) ? '\n' : ' ';
    }
    return out;
}

}  // namespace edid
