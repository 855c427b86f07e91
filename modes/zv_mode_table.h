// SPDX-License-Identifier: MIT
// What each mode index means: frame size, display size, depth and the pixel
// format of the frame memory. One row per defined index.
#pragma once

#include <array>
#include <cstdint>

namespace modes {

struct ModeInfo {
    uint8_t index;
    uint16_t modeWidth, modeHeight;    // display size programmed into the format registers
    uint16_t frameWidth, frameHeight;  // frame in dongle memory, 3 bytes per pixel
    uint8_t bitsPerPixel;
    uint8_t pixelFormat;  // 2 (4 bytes), 3 (2 bytes), 5 (1 byte), 6 (3 bytes)
};

namespace detail {
constexpr ModeInfo row(uint8_t index, uint16_t w, uint16_t h, uint8_t bpp, uint8_t format) {
    return ModeInfo{index, w, h, w, h, bpp, format};
}
}  // namespace detail

// 8 bpp frames use format 5, 16 bpp format 3, 32 bpp format 2. 24 bpp uses
// the 3-byte format 6 up to 1280 x 1024; larger 24 bpp modes keep 4 bytes per
// pixel (format 2) except 66 and 70, which keep 2 (format 3).
constexpr std::array<ModeInfo, 82> kModeTable = [] {
    using detail::row;
    return std::array<ModeInfo, 82>{{
        row(0, 640, 480, 8, 5),
        row(1, 640, 480, 8, 5),
        row(2, 640, 480, 16, 3),
        row(3, 640, 480, 16, 3),
        row(4, 640, 480, 24, 6),
        row(5, 640, 480, 24, 6),
        row(6, 640, 480, 32, 2),
        row(7, 640, 480, 32, 2),
        row(8, 800, 600, 8, 5),
        row(9, 800, 600, 8, 5),
        row(10, 800, 600, 16, 3),
        row(11, 800, 600, 16, 3),
        row(12, 800, 600, 24, 6),
        row(13, 800, 600, 24, 6),
        row(14, 800, 600, 32, 2),
        row(15, 800, 600, 32, 2),
        row(16, 1024, 768, 8, 5),
        row(17, 1024, 768, 8, 5),
        row(18, 1024, 768, 16, 3),
        row(19, 1024, 768, 16, 3),
        row(20, 1024, 768, 24, 6),
        row(21, 1024, 768, 24, 6),
        row(22, 1024, 768, 32, 2),
        row(23, 1024, 768, 32, 2),
        row(24, 1280, 1024, 8, 5),
        row(25, 1280, 1024, 8, 5),
        row(26, 1280, 1024, 16, 3),
        row(27, 1280, 1024, 24, 6),
        row(28, 1280, 1024, 32, 2),
        row(32, 320, 240, 8, 5),
        row(33, 320, 240, 16, 3),
        row(35, 320, 240, 32, 2),
        row(36, 800, 480, 8, 5),
        row(37, 800, 480, 16, 3),
        row(39, 800, 480, 32, 2),
        row(40, 1152, 864, 8, 5),
        row(41, 1152, 864, 16, 3),
        row(43, 1152, 864, 32, 2),
        row(44, 1280, 720, 8, 5),
        row(45, 1280, 720, 16, 3),
        row(47, 1280, 720, 32, 2),
        row(48, 1280, 800, 8, 5),
        row(49, 1280, 800, 16, 3),
        row(51, 1280, 800, 32, 2),
        row(52, 1280, 768, 8, 5),
        row(53, 1280, 768, 16, 3),
        row(55, 1280, 768, 32, 2),
        row(56, 1280, 960, 8, 5),
        row(57, 1280, 960, 16, 3),
        row(59, 1280, 960, 32, 2),
        row(60, 1360, 768, 8, 5),
        row(61, 1360, 768, 16, 3),
        row(62, 1360, 768, 24, 2),
        row(63, 1360, 768, 32, 2),
        // The 1366 x 768 timing drives 1376 active pixels; the frame stays 1366.
        row(64, 1366, 768, 8, 5),
        row(65, 1366, 768, 16, 3),
        row(66, 1366, 768, 24, 3),
        row(67, 1366, 768, 32, 2),
        // 1400 x 1050: the display and the frame are 1408 or 1400 wide.
        ModeInfo{68, 1408, 1050, 1400, 1050, 8, 5},
        ModeInfo{69, 1400, 1050, 1408, 1050, 16, 3},
        ModeInfo{70, 1408, 1050, 1408, 1050, 24, 3},
        ModeInfo{71, 1408, 1050, 1408, 1050, 32, 2},
        row(72, 1440, 900, 8, 5),
        row(73, 1440, 900, 16, 3),
        row(74, 1440, 900, 24, 2),
        row(75, 1440, 900, 32, 2),
        row(76, 1600, 1200, 8, 5),
        row(77, 1600, 1200, 16, 3),
        row(78, 1600, 1200, 24, 2),
        row(79, 1600, 1200, 32, 2),
        row(80, 1680, 1050, 8, 5),
        row(81, 1680, 1050, 16, 3),
        row(82, 1680, 1050, 24, 2),
        row(83, 1680, 1050, 32, 2),
        row(84, 1920, 1080, 8, 5),
        row(85, 1920, 1080, 16, 3),
        row(86, 1920, 1080, 24, 2),
        row(87, 1920, 1080, 32, 2),
        row(88, 1920, 1200, 8, 5),
        row(89, 1920, 1200, 16, 3),
        row(90, 1920, 1200, 24, 2),
        row(91, 1920, 1200, 32, 2),
    }};
}();

// The row of an index, or null when the index names no mode.
constexpr const ModeInfo* findMode(unsigned index) {
    for (const ModeInfo& m : kModeTable)
        if (m.index == index) return &m;
    return nullptr;
}

namespace detail {
constexpr bool ascendingIndices() {
    for (size_t i = 1; i < kModeTable.size(); ++i)
        if (kModeTable[i].index <= kModeTable[i - 1].index) return false;
    return true;
}
constexpr bool formatsMatchDepths() {
    for (const ModeInfo& m : kModeTable) {
        const int f = m.pixelFormat;
        const bool ok = (m.bitsPerPixel == 8 && f == 5) || (m.bitsPerPixel == 16 && f == 3) ||
                        (m.bitsPerPixel == 32 && f == 2) || (m.bitsPerPixel == 24 && (f == 6 || f == 2 || f == 3));
        if (!ok) return false;
    }
    return true;
}
}  // namespace detail

static_assert(detail::ascendingIndices(), "one row per index, in order");
static_assert(detail::formatsMatchDepths(), "pixel format fits the depth");
static_assert(kModeTable.back().index == 91, "indices 0 to 91");
static_assert(!findMode(29) && !findMode(30) && !findMode(31) && !findMode(34) && !findMode(38) && !findMode(42) &&
                  !findMode(46) && !findMode(50) && !findMode(54) && !findMode(58) && !findMode(92),
              "indices without a mode");
static_assert(findMode(68)->modeWidth == 1408 && findMode(68)->frameWidth == 1400 && findMode(69)->modeWidth == 1400 &&
                  findMode(69)->frameWidth == 1408,
              "1400 x 1050 widths");

}  // namespace modes
