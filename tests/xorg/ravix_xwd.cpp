// SPDX-License-Identifier: MIT
// ravix-xwd: `xwd -root` dumps as PNG, and their comparison with the
// dongle's monitor picture (a PNG of the emulator's snapshot).
//
//   ravix-xwd png SCREEN.xwd OUT.png
//   ravix-xwd compare SCREEN.xwd MONITOR.png [--offset X,Y] [--exclude X,Y,W,H]...
//                     [--tolerance N] [--indexed colormap|palette] [--diff OUT.png]
//
// --indexed palette reads the pixel values of an indexed (8-bit) screen
// through the dongle's fixed palette, as the dongle shows them.
// SCREEN.xwd may be "-" (standard input). compare prints one line,
//   compared N differing M box X1,Y1-X2,Y2 maxdelta D
// and exits 0 when no compared pixel differs by more than the tolerance,
// 1 when some do, 2 on a usage or file error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "xwd_image.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: ravix-xwd png SCREEN.xwd OUT.png\n"
                 "       ravix-xwd compare SCREEN.xwd MONITOR.png [--offset X,Y] [--exclude X,Y,W,H]...\n"
                 "                         [--tolerance N] [--indexed colormap|palette] [--diff OUT.png]\n");
    return 2;
}

bool loadScreen(const char* path, emu::Image& screen, xwd::Indexed indexed = xwd::Indexed::Colormap) {
    std::string error;
    if (xwd::load(path, screen, &error, indexed)) return true;
    std::fprintf(stderr, "ravix-xwd: %s: %s\n", path, error.c_str());
    return false;
}

int toPng(int argc, char** argv) {
    if (argc != 4) return usage();
    emu::Image screen;
    if (!loadScreen(argv[2], screen)) return 2;
    if (!emu::savePng(screen, argv[3])) {
        std::fprintf(stderr, "ravix-xwd: cannot write %s\n", argv[3]);
        return 2;
    }
    return 0;
}

int compare(int argc, char** argv) {
    if (argc < 4) return usage();
    xwd::CompareOptions options;
    xwd::Indexed indexed = xwd::Indexed::Colormap;
    const char* diffPath = nullptr;
    for (int i = 4; i < argc; i += 2) {
        if (i + 1 >= argc) return usage();
        const std::string value = argv[i + 1];
        if (!std::strcmp(argv[i], "--offset")) {
            if (!xwd::parsePoint(value, options.offsetX, options.offsetY)) return usage();
            options.offsetGiven = true;
        } else if (!std::strcmp(argv[i], "--exclude")) {
            xwd::Box box;
            if (!xwd::parseBox(value, box)) return usage();
            options.excluded.push_back(box);
        } else if (!std::strcmp(argv[i], "--tolerance")) {
            options.tolerance = std::atoi(value.c_str());
        } else if (!std::strcmp(argv[i], "--indexed")) {
            if (value == "palette")
                indexed = xwd::Indexed::DonglePalette;
            else if (value != "colormap")
                return usage();
        } else if (!std::strcmp(argv[i], "--diff")) {
            diffPath = argv[i + 1];
        } else {
            return usage();
        }
    }
    emu::Image screen, monitor, diff;
    if (!loadScreen(argv[2], screen, indexed)) return 2;
    if (!emu::loadPng(argv[3], monitor)) {
        std::fprintf(stderr, "ravix-xwd: cannot read %s\n", argv[3]);
        return 2;
    }
    const xwd::CompareResult r = xwd::compare(screen, monitor, options, diffPath ? &diff : nullptr);
    std::printf("compared %ld differing %ld box %d,%d-%d,%d maxdelta %d\n", r.compared, r.differing, r.x1, r.y1, r.x2,
                r.y2, r.maxDelta);
    if (diffPath && !emu::savePng(diff, diffPath)) {
        std::fprintf(stderr, "ravix-xwd: cannot write %s\n", diffPath);
        return 2;
    }
    return r.same() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    if (!std::strcmp(argv[1], "png")) return toPng(argc, argv);
    if (!std::strcmp(argv[1], "compare")) return compare(argc, argv);
    return usage();
}
