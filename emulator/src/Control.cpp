// SPDX-License-Identifier: MIT
// Control commands, one line each, as the control socket takes them:
//   snapshot [PATH] [@ID]   write the monitor picture as PNG (default RAVIX_EMU_PNG)
//   unplug [ID] | replug [ID]
//   fault FAULTS            schedule faults (syntax of RAVIX_EMU_FAULTS)
//   clear-faults [ID]       the scheduled faults
//   clear-lasting [ID]      the lasting ones: open-fails, kernel-driver, set-config-error, claim-error
//   status [ID]             plug state, scanned-out mode, overlay, decoded headers and
//                           pixel bytes; the bus's bulk calls, their bytes and wire time
//   pixel X Y [ID]          the pixel at (X, Y) of the scanned-out frame: "ok pixel=RRGGBB"
//   wait-pixel X Y RRGGBB MS [ID]
//                           waits up to MS milliseconds until that pixel has the value
//                           and the call that wrote it has left the wire:
//                           "ok pixel=RRGGBB waited_us=N", or "error timeout pixel=..."
// Replies begin with "ok" or "error". The socket serves one command at a
// time: others wait while wait-pixel waits.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "State.h"

namespace emu {

namespace {

Device deviceArgument(std::istringstream& in) {
    std::string word;
    if (!(in >> word)) return firstDongle();
    if (word[0] == '@') word = word.substr(1);
    int id = std::atoi(word.c_str());
    for (Device d : devices())
        if (d.id() == id) return d;
    return Device();
}

using ull = unsigned long long;

std::string status(Device d) {
    Scanout s = d.scanout();
    Overlay o = d.overlay();
    Stats st = d.stats();
    Traffic t = traffic();
    char text[384];
    std::snprintf(text, sizeof text,
                  "ok device=%d plugged=%d address=%d mode=%dx%d refresh=%.2f overlay=%s headers=%llu "
                  "past_frame=%llu data_bytes=%llu calls=%llu bytes=%llu wire_us=%llu",
                  d.id(), d.plugged() ? 1 : 0, d.address(), s.width, s.height, s.timing.refreshHz, o.on ? "on" : "off",
                  ull(st.transferHeaders), ull(st.pastFrameHeaders), ull(st.dataBytes), ull(t.calls), ull(t.bytes),
                  ull(wireTimeNs() / 1000));
    return text;
}

// The pixel at (x, y) of the frame as scanned out, as RRGGBB; false outside
// the mode (or before one is set).
bool framePixel(Device d, int x, int y, unsigned* rgb) {
    Scanout s = d.scanout();
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return false;
    std::vector<uint8_t> p = d.memory(uint32_t(y) * uint32_t(s.pitch) + uint32_t(x) * 3, 3);
    if (p.size() != 3) return false;
    *rgb = unsigned(p[2]) << 16 | unsigned(p[1]) << 8 | p[0];  // memory holds blue, green, red
    return true;
}

std::string pixelText(unsigned rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "pixel=%06X", rgb);
    return text;
}

// The deadline of the last call on the usb2 wire (0 on any other wire).
uint64_t wireBusyUntil() {
    detail::State& s = detail::state();
    std::lock_guard<std::mutex> g(s.lock);
    return s.wire.usb2 ? s.wireClock.busyUntilNs : 0;
}

std::string waitPixel(std::istringstream& in) {
    int x = -1, y = -1;
    std::string value;
    double ms = -1;
    in >> x >> y >> value >> ms;
    char* end = nullptr;
    const unsigned long want = std::strtoul(value.c_str(), &end, 16);
    if (!in || value.empty() || *end || want > 0xFFFFFF || !(ms >= 0))
        return "error usage: wait-pixel X Y RRGGBB MS [ID]";
    Device d = deviceArgument(in);
    if (!d.valid()) return "error no such device";
    const uint64_t start = detail::monotonicNs();
    const uint64_t limit = start + uint64_t(ms * 1e6);
    unsigned rgb = 0;
    for (;;) {
        if (!framePixel(d, x, y, &rgb)) return "error no pixel at that place";
        if (rgb == want) break;
        if (detail::monotonicNs() >= limit) return "error timeout " + pixelText(rgb);
        usleep(20);
    }
    // The bytes are in memory once their call began; they have arrived when it ends.
    const uint64_t arrived = wireBusyUntil();
    if (arrived > detail::monotonicNs()) detail::sleepUntil(arrived);
    char waited[48];
    std::snprintf(waited, sizeof waited, " waited_us=%llu", ull((detail::monotonicNs() - start) / 1000));
    return "ok " + pixelText(rgb) + waited;
}

}  // namespace

std::string control(const std::string& command) {
    std::istringstream in(command);
    std::string verb;
    in >> verb;
    if (verb == "snapshot") {
        std::string path;
        in >> path;
        Device d;
        if (!path.empty() && path[0] == '@') {
            std::istringstream id(path);
            d = deviceArgument(id);
            path.clear();
        } else {
            d = deviceArgument(in);
        }
        if (path.empty() && std::getenv("RAVIX_EMU_PNG")) path = std::getenv("RAVIX_EMU_PNG");
        if (path.empty()) return "error no path";
        if (!d.valid()) return "error no such device";
        return d.snapshot(path) ? "ok " + path : "error no picture";
    }
    if (verb == "unplug" || verb == "replug" || verb == "status" || verb == "clear-faults" || verb == "clear-lasting") {
        Device d = deviceArgument(in);
        if (!d.valid()) return "error no such device";
        if (verb == "unplug")
            d.unplug();
        else if (verb == "replug")
            d.replug();
        else if (verb == "clear-faults")
            clearFaults(d);
        else if (verb == "clear-lasting")
            d.clearLastingFaults();
        return status(d);
    }
    if (verb == "pixel") {
        int x = -1, y = -1;
        in >> x >> y;
        if (!in) return "error usage: pixel X Y [ID]";
        Device d = deviceArgument(in);
        unsigned rgb;
        if (!d.valid()) return "error no such device";
        return framePixel(d, x, y, &rgb) ? "ok " + pixelText(rgb) : "error no pixel at that place";
    }
    if (verb == "wait-pixel") return waitPixel(in);
    if (verb == "fault") {
        std::string faults, error;
        std::getline(in, faults);
        detail::State& s = detail::state();
        std::lock_guard<std::mutex> g(s.lock);
        return detail::applyFaults(s, faults, &error) ? "ok" : "error " + error;
    }
    return "error unknown command '" + verb + "'";
}

}  // namespace emu
