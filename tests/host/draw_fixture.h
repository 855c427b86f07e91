// SPDX-License-Identifier: MIT
// A small host screen per test, and pictures of its pixels and regions as
// rows of characters, so expected results read like the screen.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "x15host/host.h"
#include "x15host/log.h"

using Picture = std::vector<std::string>;
using Legend = std::map<uint32_t, char>;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

class DrawTest : public ::testing::Test {
protected:
    void start(int width = 24, int height = 12, int depth = 24) {
        x15host::Config c;
        c.modeWidth = width;
        c.modeHeight = height;
        c.depth = depth;
        startWith(c);
    }
    void startWith(const x15host::Config& c) {
        x15host::configure(c);
        ASSERT_TRUE(x15host::start());
    }
    void SetUp() override { x15host::clearLog(); }
    void TearDown() override { x15host::close(); }

    static ScreenPtr screen() { return x15host::screen(); }
    static WindowPtr root() { return x15host::rootWindow(); }

    // A GC with the foreground, validated by the first request that uses it.
    static GCPtr gcWith(uint32_t fg, int depth = 0) {
        GCPtr gc = x15host::createGC(screen(), depth);
        x15host::GCValues v;
        v.foreground = fg;
        x15host::changeGC(gc, GCForeground, v);
        return gc;
    }

    // Pixels of a drawable's box read through the screen's GetImage: '.' for
    // 0, the legend's character for its pixels, '?' for any other.
    static Picture picture(DrawablePtr d, int x, int y, int w, int h, const Legend& legend = {}) {
        std::vector<uint32_t> rows(static_cast<size_t>(w) * h);
        screen()->GetImage(d, x, y, w, h, ZPixmap, ~0ul, reinterpret_cast<char*>(rows.data()));
        const int bpp = d->bitsPerPixel / 8, stride = (w * bpp + 3) / 4 * 4;
        const auto* bytes = reinterpret_cast<const uint8_t*>(rows.data());
        Picture out;
        for (int r = 0; r < h; ++r) {
            std::string line;
            for (int c = 0; c < w; ++c) {
                uint32_t v = 0;
                for (int b = 0; b < bpp; ++b) v |= uint32_t(bytes[r * stride + c * bpp + b]) << (8 * b);
                line += charFor(v, legend);
            }
            out.push_back(line);
        }
        return out;
    }
    static Picture screenPicture(int x, int y, int w, int h, const Legend& legend = {}) {
        return picture(&root()->drawable, x, y, w, h, legend);
    }
    // The whole screen.
    static Picture screenPicture(const Legend& legend = {}) {
        return screenPicture(0, 0, screen()->width, screen()->height, legend);
    }

public:
    // A region's pixels over the screen: '#' inside, '.' outside.
    static Picture regionPictureOf(RegionPtr r) {
        Picture out(static_cast<size_t>(screen()->height), std::string(static_cast<size_t>(screen()->width), '.'));
        const BoxPtr boxes = REGION_RECTS(r);
        for (int i = 0; i < REGION_NUM_RECTS(r); ++i)
            for (int y = std::max<int>(boxes[i].y1, 0); y < std::min<int>(boxes[i].y2, screen()->height); ++y)
                for (int x = std::max<int>(boxes[i].x1, 0); x < std::min<int>(boxes[i].x2, screen()->width); ++x)
                    out[size_t(y)][size_t(x)] = '#';
        return out;
    }

private:
    static char charFor(uint32_t v, const Legend& legend) {
        if (v == 0) return '.';
        auto it = legend.find(v);
        return it == legend.end() ? '?' : it->second;
    }
};

// "Hi" in the built-in font, pen at (1, 12), on a 16 x 16 screen.
inline const Picture kHiAt1x12 = {"................", "................", "................", "................",
                                  "................", ".#...#...#......", ".#...#..........", ".#...#..##......",
                                  ".#####...#......", ".#...#...#......", ".#...#...#......", ".#...#..###.....",
                                  "................", "................", "................", "................"};

inline const Legend kRGBW = {{kRed, 'r'}, {kGreen, 'g'}, {kBlue, 'b'}, {kWhite, '#'}};
