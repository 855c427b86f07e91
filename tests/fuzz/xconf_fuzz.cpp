// SPDX-License-Identifier: MIT
// The text edits dualwiz makes to files of the machine: the saved X configuration turned into
// the extended and the mirror layout, and the display manager's init script rewritten for
// multi-seat operation. Any text goes in; each edit only inserts its own lines and keeps every
// byte of the input, in order.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/dualwiz_internal.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The input's bytes appear in the output in their order (and are the whole output when
// nothing was inserted).
bool keepsEveryByte(const std::string& in, const std::string& out) {
    size_t at = 0;
    for (char c : out)
        if (at < in.size() && c == in[at]) ++at;
    return at == in.size();
}

size_t count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

void checkExtended(const std::string& conf) {
    static const std::string fragment = dualwiz::ExtendedConfiguration("");
    const std::string out = dualwiz::ExtendedConfiguration(conf);
    require(endsWith(out, fragment));
    const std::string body = out.substr(0, out.size() - fragment.size());
    require(keepsEveryByte(conf, body));
    // At most one layout line for each ServerLayout section.
    const std::string layoutLine = "\tScreen\t\"BRX-USB-Screen\" leftof \"";
    require(count(body, layoutLine) <= count(conf, layoutLine) + count(conf, "\"ServerLayout\""));
}

void checkMirror(const std::string& conf) {
    const std::string load = "\tLoad \"ravixclone\"\n";
    const std::string out = dualwiz::MirrorConfiguration(conf);
    require(keepsEveryByte(conf, out));
    require(count(out, load) > count(conf, load));
    const size_t modules = count(conf, "\"Module\"");
    if (modules == 0)
        require(endsWith(out, "\nSection \"Module\"\n" + load + "EndSection\n\n"));
    else
        require(out.size() <= conf.size() + modules * load.size());
}

void checkSeatScript(const std::string& script) {
    const std::string lines = "/sbin/insmod /lib/modules/ravixvga.ko\n/bin/seatMux\n";
    const std::string out = dualwiz::SeatInitScript(script);
    require(keepsEveryByte(script, out));
    require((out.size() - script.size()) % lines.size() == 0);
    require(count(script, "set -e") > 0 || out == script);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkExtended(text);
    checkMirror(text);
    checkSeatScript(text);
    return 0;
}
