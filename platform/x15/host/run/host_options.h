// SPDX-License-Identifier: MIT
// Command-line options the host's programs share: the screen configuration.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "x15host/host.h"

namespace x15host {

// Prints the program's usage; 2 is its exit status.
inline int usage(const char* text) {
    fputs(text, stderr);
    return 2;
}

inline bool parseSize(const char* text, int* w, int* h) {
    return sscanf(text, "%dx%d", w, h) == 2 && *w >= 0 && *h >= 0;
}

inline bool parseCount(const char* text, int* v) {
    char* end = nullptr;
    const long n = strtol(text, &end, 10);
    if (!*text || *end || n < 0 || n > 1000000) return false;
    *v = static_cast<int>(n);
    return true;
}

// --depth N, --mode WxH, --virtual WxH or --screens N with its value v:
// 1 when it was read, 0 for a bad value, -1 for another option.
inline int screenOption(const char* option, const char* v, Config* c) {
    if (!v) return -1;
    if (!strcmp(option, "--depth")) return parseCount(v, &c->depth);
    if (!strcmp(option, "--mode")) return parseSize(v, &c->modeWidth, &c->modeHeight);
    if (!strcmp(option, "--virtual")) return parseSize(v, &c->virtualX, &c->virtualY);
    if (!strcmp(option, "--screens")) return parseCount(v, &c->numScreens);
    return -1;
}

}  // namespace x15host
