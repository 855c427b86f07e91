// SPDX-License-Identifier: MIT
// The X log under floods of ordinary misuse, through the whole mirror: requests to the
// extension (each is logged), drawing while the dongle is missing or cannot be claimed (each
// update used to try a re-attach and log it), an animated cursor (each cursor update logs its
// position) and video while the dongle is away. Every flood runs for ten seconds of server
// time; the module may write at most kBoundBytesPerSecond of log per second of it, and the
// lines it leaves out are counted, not lost.
#include <cstdio>
#include <functional>
#include <regex>

#include "log/RepeatingLine.h"
#include "module/RavixCloneModule.h"
#include "tests/support/MirrorRig.h"

namespace {

using rig::rect;

constexpr int kFloodSeconds = 10;
constexpr size_t kBoundBytesPerSecond = 2048;

struct Flood {
    const char* name;
    int perSecond;
    std::function<void(rig::MirrorRig&)> before;  // once, after the start
    std::function<void(rig::MirrorRig&, int)> act;
};

void PrintTo(const Flood& f, std::ostream* os) { *os << f.name; }

void loseTheDongle(rig::MirrorRig& m) {
    m.device.unplug();
    m.fill(rect(0, 0, 8, 8), 0x123456);
}

rig::KeyedAdaptor& adaptor() {
    static rig::KeyedAdaptor a;
    return a;
}

const Flood kFloods[] = {
    {"ExtensionRequests", 20000, nullptr,
     [](rig::MirrorRig&, int i) {
         ClientRec client{};
         if (i % 2)
             ProcRavixCloneExtDispatch(&client);
         else
             SProcRavixCloneExtDispatch(&client);
     }},
    {"DrawingWithoutTheDongle", 2000, loseTheDongle,
     [](rig::MirrorRig& m, int i) { m.fill(rect(i % 600, i % 400, 20, 20), uint32_t(i)); }},
    {"DrawingWithAnUnclaimableDongle", 2000,
     [](rig::MirrorRig& m) {
         m.device.setClaimError(-EBUSY);
         loseTheDongle(m);
         m.device.replug();
     },
     [](rig::MirrorRig& m, int i) { m.fill(rect(i % 600, i % 400, 20, 20), uint32_t(i)); }},
    {"AnimatedCursor", 300, nullptr,
     [](rig::MirrorRig& m, int i) {
         m.showCursor(
             rig::CursorShape{16, 16, i % 16, 0, std::vector<uint8_t>(64, uint8_t(i)), std::vector<uint8_t>(64, 0xFF)});
         rig::MirrorRig::moveSprite(100 + i % 300, 100 + i % 200);
     }},
    {"VideoWhileTheDongleIsAway", 60, loseTheDongle,
     [](rig::MirrorRig& m, int) {
         std::vector<uint8_t> picture(64 * 48 * 2, 0x80);
         adaptor().show(m.dongle, 10, 10, 64, 48, FOURCC_YUY2, picture.data(), 64, 48);
     }},
};

using LogFlood = rig::MirrorCases<Flood>;

TEST_P(LogFlood, GrowsTheLogByABoundedAmountPerSecond) {
    const Flood& flood = GetParam();
    if (flood.before) flood.before(mirror);
    x15host::clearLog();
    const int perMs = std::max(1, flood.perSecond / 1000);
    const int msPerStep = std::max(1, 1000 / flood.perSecond);
    int done = 0;
    for (int ms = 0; ms < kFloodSeconds * 1000; ms += msPerStep) {
        for (int k = 0; k < perMs; ++k) flood.act(mirror, done++);
        x15host::advanceClock(CARD32(msPerStep));
        x15host::runStep();  // the block handler writes the counts of seconds that ended
    }
    x15host::advanceClock(ravix::kRepeatWindowMs);
    x15host::runStep();

    size_t bytes = 0;
    for (const auto& line : x15host::logLines()) bytes += line.text.size();
    std::printf("flood %s: %d in %d s, %zu log lines, %zu bytes per second\n", flood.name, done, kFloodSeconds,
                x15host::logLines().size(), bytes / kFloodSeconds);
    EXPECT_LE(bytes / kFloodSeconds, kBoundBytesPerSecond);

    // What was left out is counted: the lines written and the counts add up to every request.
    if (std::string(flood.name) == "ExtensionRequests") {
        const std::regex count(
            "KVQ: ([0-9]+) more lines like \"S?ProcRavixCloneExtDispatch\" left out within a second\n");
        long accounted = 0;
        for (const auto& line : x15host::logLines()) {
            std::smatch m;
            if (std::regex_match(line.text, m, count))
                accounted += std::stol(m[1]);
            else if (line.text == "ProcRavixCloneExtDispatch\n" || line.text == "SProcRavixCloneExtDispatch\n")
                ++accounted;
            else
                ADD_FAILURE() << "unexpected line: " << line.text;
        }
        EXPECT_EQ(accounted, done);
    }
}

INSTANTIATE_TEST_SUITE_P(Floods, LogFlood, testing::ValuesIn(kFloods),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
