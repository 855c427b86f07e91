// SPDX-License-Identifier: MIT
#include "Edid.h"

#include <cstring>

namespace emu::detail {

namespace {

// Manufacturer id: three letters A..Z packed into 5 bits each, big-endian.
constexpr uint16_t packManufacturer(char a, char b, char c) {
    return uint16_t(((a - '@') << 10) | ((b - '@') << 5) | (c - '@'));
}

struct DetailedTiming {
    uint32_t pixelClockKHz;
    int hActive, hBlank, hFrontPorch, hSync;
    int vActive, vBlank, vFrontPorch, vSync;
    int widthMm, heightMm;
};

void writeDetailedTiming(uint8_t* d, const DetailedTiming& t) {
    uint32_t clock = t.pixelClockKHz / 10;  // units of 10 kHz
    d[0] = uint8_t(clock);
    d[1] = uint8_t(clock >> 8);
    d[2] = uint8_t(t.hActive);
    d[3] = uint8_t(t.hBlank);
    d[4] = uint8_t(((t.hActive >> 8) << 4) | (t.hBlank >> 8));
    d[5] = uint8_t(t.vActive);
    d[6] = uint8_t(t.vBlank);
    d[7] = uint8_t(((t.vActive >> 8) << 4) | (t.vBlank >> 8));
    d[8] = uint8_t(t.hFrontPorch);
    d[9] = uint8_t(t.hSync);
    d[10] = uint8_t(((t.vFrontPorch & 15) << 4) | (t.vSync & 15));
    d[11] = uint8_t(((t.hFrontPorch >> 8) << 6) | ((t.hSync >> 8) << 4) | ((t.vFrontPorch >> 4) << 2) | (t.vSync >> 4));
    d[12] = uint8_t(t.widthMm);
    d[13] = uint8_t(t.heightMm);
    d[14] = uint8_t(((t.widthMm >> 8) << 4) | (t.heightMm >> 8));
    d[15] = 0;  // no border
    d[16] = 0;
    d[17] = 0x1E;  // separate sync, both polarities positive
}

// A text descriptor (monitor name 0xFC, serial 0xFF): 13 characters, ended
// by a line feed and padded with spaces.
void writeTextDescriptor(uint8_t* d, uint8_t tag, const char* text) {
    d[3] = tag;
    size_t n = std::strlen(text);
    std::memset(d + 5, ' ', 13);
    std::memcpy(d + 5, text, n);
    if (n < 13) d[5 + n] = '\n';
}

// Chromaticity coordinates as 10-bit binary fractions.
constexpr int fraction10(double v) { return int(v * 1024 + 0.5); }

void writeChromaticity(uint8_t* d) {
    const int c[8] = {fraction10(0.640), fraction10(0.330), fraction10(0.300),  fraction10(0.600),
                      fraction10(0.150), fraction10(0.060), fraction10(0.3127), fraction10(0.3290)};
    d[0] = uint8_t(((c[0] & 3) << 6) | ((c[1] & 3) << 4) | ((c[2] & 3) << 2) | (c[3] & 3));
    d[1] = uint8_t(((c[4] & 3) << 6) | ((c[5] & 3) << 4) | ((c[6] & 3) << 2) | (c[7] & 3));
    for (int i = 0; i < 8; ++i) d[2 + i] = uint8_t(c[i] >> 2);
}

// Standard timing: width / 8 - 31, then aspect (5:4 = 2, 4:3 = 1, 16:10 = 0)
// in bits 7-6 and refresh - 60.
void writeStandardTiming(uint8_t* d, int width, int aspect, int refresh) {
    d[0] = uint8_t(width / 8 - 31);
    d[1] = uint8_t((aspect << 6) | (refresh - 60));
}

}  // namespace

uint8_t edidBlockSum(const uint8_t* block) {
    unsigned sum = 0;
    for (int i = 0; i < 128; ++i) sum += block[i];
    return uint8_t(sum);
}

std::array<uint8_t, kEdidSize> monitorEdid() {
    std::array<uint8_t, kEdidSize> data{};
    uint8_t* e = data.data();
    const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::memcpy(e, header, 8);
    uint16_t maker = packManufacturer('Q', 'L', 'M');
    e[8] = uint8_t(maker >> 8);
    e[9] = uint8_t(maker);
    e[10] = 0x13;  // product code 0x1913, little-endian
    e[11] = 0x19;
    e[12] = 0x01;  // serial number 1
    e[16] = 12;    // week 12 of 2008
    e[17] = 2008 - 1990;
    e[18] = 1;  // EDID 1.3
    e[19] = 3;
    e[20] = 0x08;  // analog input, 0.7 V signal, separate sync
    e[21] = 38;    // 38 x 30 cm
    e[22] = 30;
    e[23] = 120;   // gamma 2.2
    e[24] = 0xEA;  // standby, suspend, active-off; RGB colour; preferred timing first
    writeChromaticity(e + 25);
    e[35] = 0x25;  // 640x480@60, 640x480@75, 800x600@60
    e[36] = 0x4B;  // 800x600@75, 1024x768@60, 1024x768@75, 1280x1024@75
    e[37] = 0x00;
    writeStandardTiming(e + 38, 1280, 2, 60);
    writeStandardTiming(e + 40, 1152, 1, 75);
    writeStandardTiming(e + 42, 1280, 1, 60);
    writeStandardTiming(e + 44, 1024, 1, 85);
    for (int i = 46; i < 54; ++i) e[i] = 0x01;  // unused standard timings
    // 1280 x 1024 at 60 Hz: 108 MHz, 1688 x 1066 total.
    writeDetailedTiming(e + 54, DetailedTiming{108000, 1280, 408, 48, 112, 1024, 42, 1, 3, 376, 301});
    uint8_t* range = e + 72;  // range limits: 56-76 Hz, 30-82 kHz, 140 MHz
    range[3] = 0xFD;
    range[5] = 56;
    range[6] = 76;
    range[7] = 30;
    range[8] = 82;
    range[9] = 14;
    range[10] = 0x00;
    range[11] = 0x0A;
    std::memset(range + 12, ' ', 6);
    writeTextDescriptor(e + 90, 0xFC, "QL1913 LCD");
    writeTextDescriptor(e + 108, 0xFF, "QLM00000001");
    e[126] = 0;  // no extension blocks
    e[127] = uint8_t(256 - edidBlockSum(e));
    return data;
}

}  // namespace emu::detail
