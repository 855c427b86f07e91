// SPDX-License-Identifier: MIT
// The dongle's modes as ravixctl shows them: every mode index with its size,
// depth and the timing its registers send to the monitor, and the modes a
// monitor's range limits leave out. Pure: tables in, text out.
#pragma once

#include <string>
#include <vector>

#include "tools/edid.h"

namespace dongle_modes {

struct Mode {
    unsigned index = 0;
    int width = 0, height = 0;            // display size
    int frameWidth = 0, frameHeight = 0;  // picture in the dongle's memory
    int bitsPerPixel = 0;
    bool hasTiming = false;  // without a timing the index cannot be set
    double refreshHz = 0, lineRateKHz = 0, pixelClockMHz = 0;
};

// Every index of the mode table, in order.
std::vector<Mode> all();

// The mode of an index, or one with index 0 and size 0 when there is none.
Mode find(unsigned index);

// The table `ravixctl modes` prints.
std::string table();

// One line for each timing (with the mode indices using it) that the range
// limits leave out, saying which limit; none without range limits.
std::vector<std::string> outsideRange(const edid::RangeLimits& limits);

}  // namespace dongle_modes
