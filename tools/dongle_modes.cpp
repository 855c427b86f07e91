// SPDX-License-Identifier: MIT
#include "tools/dongle_modes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "modes/zv_mode_table.h"
#include "modes/zv_timing_table.h"

namespace dongle_modes {
namespace {

Mode fromRow(const modes::ModeInfo& m) {
    Mode mode;
    mode.index = m.index;
    mode.width = m.modeWidth;
    mode.height = m.modeHeight;
    mode.frameWidth = m.frameWidth;
    mode.frameHeight = m.frameHeight;
    mode.bitsPerPixel = m.bitsPerPixel;
    if (const modes::TimingGroup* g = modes::findTimingGroup(m.index)) {
        mode.hasTiming = true;
        mode.refreshHz = modes::refreshHz(*g);
        mode.lineRateKHz = modes::lineRateHz(*g) / 1e3;
        mode.pixelClockMHz = modes::pixelClockHz(*g) / 1e6;
    }
    return mode;
}

// EDID gives whole hertz and kilohertz: a rate is compared in whole units.
std::string limitsMissed(const Mode& m, const edid::RangeLimits& r) {
    std::string why;
    char text[96];
    auto add = [&why, &text](int n) {
        if (n <= 0) return;
        if (!why.empty()) why += "; ";
        why += text;
    };
    const long vertical = std::lround(m.refreshHz), horizontal = std::lround(m.lineRateKHz);
    if (vertical < r.minVerticalHz || vertical > r.maxVerticalHz)
        add(snprintf(text, sizeof text, "vertical %.2f Hz outside its %d-%d Hz", m.refreshHz, r.minVerticalHz,
                     r.maxVerticalHz));
    if (horizontal < r.minHorizontalKHz || horizontal > r.maxHorizontalKHz)
        add(snprintf(text, sizeof text, "horizontal %.2f kHz outside its %d-%d kHz", m.lineRateKHz, r.minHorizontalKHz,
                     r.maxHorizontalKHz));
    if (r.maxPixelClockMHz && m.pixelClockMHz > r.maxPixelClockMHz)
        add(snprintf(text, sizeof text, "pixel clock %.2f MHz above its %d MHz", m.pixelClockMHz, r.maxPixelClockMHz));
    return why;
}

}  // namespace

std::vector<Mode> all() {
    std::vector<Mode> list;
    for (const modes::ModeInfo& m : modes::kModeTable) list.push_back(fromRow(m));
    return list;
}

Mode find(unsigned index) {
    const modes::ModeInfo* m = modes::findMode(index);
    return m ? fromRow(*m) : Mode{};
}

std::string table() {
    std::string out = "index  size       depth  refresh    line rate   pixel clock\n";
    char line[160];
    for (const Mode& m : all()) {
        char size[32];
        snprintf(size, sizeof size, "%dx%d", m.width, m.height);
        int n;
        if (m.hasTiming)
            n = snprintf(line, sizeof line, "%5u  %-10s %5d  %6.2f Hz  %6.2f kHz  %7.2f MHz", m.index, size,
                         m.bitsPerPixel, m.refreshHz, m.lineRateKHz, m.pixelClockMHz);
        else
            n = snprintf(line, sizeof line, "%5u  %-10s %5d  no timing: cannot be set", m.index, size, m.bitsPerPixel);
        if (n > 0) out.append(line, std::min(size_t(n), sizeof line - 1));
        if (m.frameWidth != m.width || m.frameHeight != m.height) {
            snprintf(line, sizeof line, "  (frame %dx%d)", m.frameWidth, m.frameHeight);
            out += line;
        }
        out += '\n';
    }
    return out;
}

std::vector<std::string> outsideRange(const edid::RangeLimits& limits) {
    std::vector<std::string> lines;
    if (!limits.present) return lines;
    // The depths of one size share a timing: one line names them all.
    for (const modes::TimingGroup& g : modes::kTimingGroups) {
        std::string indices;
        Mode mode;
        for (int i = 0; i < g.indexCount; ++i) {
            const Mode m = find(g.indices[size_t(i)]);
            if (!m.hasTiming) continue;
            indices += (indices.empty() ? "" : " ") + std::to_string(m.index);
            mode = m;
        }
        if (indices.empty()) continue;
        const std::string why = limitsMissed(mode, limits);
        if (why.empty()) continue;
        char head[96];
        snprintf(head, sizeof head, "%dx%d @ %.2f Hz (mode%s %s): ", mode.width, mode.height, mode.refreshHz,
                 indices.find(' ') == std::string::npos ? "" : "s", indices.c_str());
        lines.push_back(head + why);
    }
    return lines;
}

}  // namespace dongle_modes
