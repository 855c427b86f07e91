// SPDX-License-Identifier: MIT
// Which dongle mode shows an X screen of a given size and depth, and where
// the screen's picture sits in it.
//
// A screen size the dongle has a mode for runs in that mode. Any other size
// runs in the smallest standard mode at least as wide (the height does not
// count), with the picture centred and not scaled.
#pragma once
#include <stdint.h>

namespace ravix {

// Mode index meaning "no mode of the dongle fits".
constexpr uint8_t kNoMode = 255;
constexpr int kDepths = 4;  // depth index = bytes per pixel - 1

struct ModeRow {
    uint16_t width, height;
    uint8_t index[kDepths];  // mode index for 8, 16, 24 and 32 bits per pixel
};

// The screen sizes the dongle has modes for.
constexpr ModeRow kModeRows[] = {
    {320, 240, {32, 33, 34, 35}},   {640, 480, {0, 2, 4, 6}},      {800, 600, {8, 10, 12, 14}},
    {800, 480, {36, 37, 38, 39}},   {1024, 768, {16, 18, 20, 22}}, {1152, 864, {40, 41, 42, 43}},
    {1280, 768, {52, 53, 54, 55}},  {1280, 800, {48, 49, 50, 51}}, {1280, 960, {56, 57, 58, 59}},
    {1280, 1024, {24, 26, 27, 28}}, {1360, 768, {60, 61, 62, 63}}, {1366, 768, {60, 61, 62, 63}},
    {1400, 1050, {68, 69, 70, 71}}, {1440, 900, {72, 73, 74, 75}}, {1600, 1200, {76, 77, 78, 79}},
    {1680, 1050, {80, 81, 82, 83}},
};

// The standard modes a screen of another size falls back to, by width.
constexpr ModeRow kFallbackRows[] = {
    {320, 240, {32, 33, 34, 35}},  {640, 480, {0, 2, 4, 6}},       {800, 600, {8, 10, 12, 14}},
    {1024, 768, {16, 18, 20, 22}}, {1280, 1024, {24, 26, 27, 28}},
};

struct ModeChoice {
    uint8_t index;  // kNoMode when none fits
    bool sized;     // width and height name the chosen mode's size
    uint16_t width, height;
};

// A depth the dongle has no column for (a frame of less than one or more
// than four bytes per pixel) has no mode either.
constexpr ModeChoice chooseMode(int width, int height, int depthIndex) {
    const bool depthKnown = depthIndex >= 0 && depthIndex < kDepths;
    for (const ModeRow& row : kModeRows)
        if (row.width == width && row.height == height)
            return ModeChoice{depthKnown ? row.index[depthIndex] : kNoMode, true, row.width, row.height};
    for (const ModeRow& row : kFallbackRows)
        if (width <= row.width)
            return ModeChoice{depthKnown ? row.index[depthIndex] : kNoMode, true, row.width, row.height};
    return ModeChoice{kNoMode, false, 0, 0};
}

// Offset of the source picture inside the dongle's mode on one axis;
// negative when the picture hangs over both edges.
constexpr int centringOffset(int modeSize, int sourceSize) { return (modeSize - sourceSize) / 2; }

static_assert(chooseMode(1024, 768, 3).index == 22, "exact size");
static_assert(chooseMode(1280, 720, 3).height == 1024, "fallback by width");
static_assert(chooseMode(1920, 1080, 3).index == kNoMode, "too wide");
static_assert(centringOffset(600, 400) == 100 && centringOffset(768, 1000) == -116, "centring");

}  // namespace ravix
