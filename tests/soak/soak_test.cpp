// SPDX-License-Identifier: MIT
// The USB fault soak: a seeded storm of drawing, cursor moves and shapes, mode switches and Xv
// pictures through the whole mirror, while the emulated dongle is unplugged and replugged, or
// its transfers fail, at random points of its traffic: inside a transfer header, inside the
// pixels, between two chunks, during a mode set, during an overlay picture and during the
// re-attach that follows a loss.
//
// After every operation the dongle object must be consistent; whenever it has found the dongle
// again, and every few operations while it has it, the dongle's picture must equal the screen
// (outside the cursor); after the last replug one update after the back-off must bring back the
// whole picture. Time passes between operations, so re-attach attempts back off as they would.
// The run prints faults_injected, recovered and mismatched. RAVIX_SEED replays a run,
// RAVIX_NIGHTLY makes it ten times longer (docs/reliability.md).
#include <cstdio>
#include <map>

#include "tests/support/MirrorRig.h"

namespace {

using rig::Random;
using rig::rect;

// Server time between two operations of a storm.
constexpr CARD32 kOperationMs = 500;

// Where in the traffic a fault is placed: the bytes or calls it waits for, counted from the
// moment it is scheduled, between two operations, when no transfer is under way.
enum class Place { Header, Data, BetweenChunks, ModeSet, Overlay, Reattach, AnyCall };

const char* nameOf(Place p) {
    switch (p) {
        case Place::Header: return "mid-header";
        case Place::Data: return "mid-data";
        case Place::BetweenChunks: return "between-chunks";
        case Place::ModeSet: return "mode-set";
        case Place::Overlay: return "overlay";
        case Place::Reattach: return "re-attach";
        case Place::AnyCall: return "any-call";
    }
    return "?";
}

struct SoakCase {
    const char* name;
    x15host::Config config;
    std::vector<std::pair<int, int>> modes;  // sizes the storm switches between
    int faults;                              // at CI size
    uint64_t seed;
    int deferMs;  // 0: every change sent at once
};

void PrintTo(const SoakCase& c, std::ostream* os) { *os << c.name; }

class Soak : public testing::TestWithParam<SoakCase> {
protected:
    void SetUp() override { mirror.start(GetParam().config, GetParam().deferMs); }
    void TearDown() override { mirror.stop(); }

    // ---- the storm's operations --------------------------------------------------------------
    uint32_t anyPixel() { return rig::MirrorRig::screenPixel(random.bits()); }

    xRectangle anyRect(int maxSide) {
        const int w = random.between(1, std::min(maxSide, rig::MirrorRig::width()));
        const int h = random.between(1, std::min(maxSide, rig::MirrorRig::height()));
        return rect(random.between(0, rig::MirrorRig::width() - w), random.between(0, rig::MirrorRig::height() - h), w,
                    h);
    }

    void draw() {
        const int W = rig::MirrorRig::width(), H = rig::MirrorRig::height();
        switch (random.between(0, 4)) {
            case 0: {
                std::vector<xRectangle> rects;
                for (int n = random.between(1, 8); n > 0; --n)
                    rects.push_back(anyRect(random.chance(0.1) ? 2000 : 120));
                mirror.fillAll(rects, anyPixel());
                break;
            }
            case 1: {
                std::vector<xSegment> lines;
                for (int n = random.between(1, 6); n > 0; --n)
                    lines.push_back(xSegment{INT16(random.between(0, W - 1)), INT16(random.between(0, H - 1)),
                                             INT16(random.between(0, W - 1)), INT16(random.between(0, H - 1))});
                mirror.segments(lines, anyPixel());
                break;
            }
            case 2: {
                const xRectangle r = anyRect(300);
                mirror.copyArea(r.x, r.y, r.width, r.height, random.between(0, W - r.width),
                                random.between(0, H - r.height));
                break;
            }
            case 3: {
                const xRectangle r = anyRect(64);
                std::vector<uint8_t> pixels(size_t(rig::MirrorRig::imageRowBytes(r.width)) * r.height);
                for (uint8_t& b : pixels) b = uint8_t(random.bits());
                mirror.putImage(r.x, r.y, r.width, r.height, pixels);
                break;
            }
            default: mirror.fill(anyRect(24), anyPixel());
        }
    }

    void moveCursor() {
        rig::MirrorRig::moveSprite(random.between(0, rig::MirrorRig::width() - 1),
                                   random.between(0, rig::MirrorRig::height() - 1));
    }

    void changeCursor() {
        rig::CursorShape s;
        s.width = random.between(1, 64);
        s.height = random.between(1, 64);
        s.hotX = random.between(0, s.width - 1);
        s.hotY = random.between(0, s.height - 1);
        const size_t bytes = size_t((s.width + 31) / 32 * 4) * s.height;
        for (size_t i = 0; i < bytes; ++i) {
            s.source.push_back(uint8_t(random.bits()));
            s.mask.push_back(random.chance(0.8) ? 0xFF : uint8_t(random.bits()));
        }
        mirror.showCursor(s);
    }

    void switchMode() {
        const auto& size = random.pick(GetParam().modes);
        mirror.switchMode(size.first, size.second);
    }

    void showVideo() {
        const int W = rig::MirrorRig::width(), H = rig::MirrorRig::height();
        const short w = short(random.between(2, std::min(320, W / 2)) & ~1),
                    h = short(random.between(2, std::min(240, H / 2)));
        const int scale = random.between(1, 2);
        const short drwW = short(w * scale), drwH = short(h * scale);
        const short x = short(random.between(0, W - drwW)), y = short(random.between(0, H - drwH));
        std::vector<uint8_t> picture(size_t(w) * h * 2);
        for (uint8_t& b : picture) b = uint8_t(random.bits());
        const int id = random.chance(0.5) ? FOURCC_YUY2 : FOURCC_RV16;
        xv.show(mirror.dongle, x, y, drwW, drwH, id, picture.data(), w, h);
    }

    void anyOperation() {
        const int roll = random.between(0, 99);
        if (roll < 45)
            draw();
        else if (roll < 70)
            moveCursor();
        else if (roll < 80)
            changeCursor();
        else if (roll < 84)
            switchMode();
        else if (roll < 96)
            showVideo();
        else
            x15host::runStep();
    }

    // ---- faults --------------------------------------------------------------------------------
    emu::Fault faultAt(Place place) {
        emu::Fault f;
        const int action = random.between(0, 9);
        f.action = action < 8   ? emu::FaultAction::Unplug
                   : action < 9 ? emu::FaultAction::Timeout
                                : emu::FaultAction::Error;
        f.error = random.chance(0.5) ? -EPIPE : -EIO;
        switch (place) {
            case Place::Header:
                f.endpoint = 2, f.trigger = emu::FaultTrigger::Bytes, f.count = uint64_t(random.between(0, 20));
                break;
            case Place::Data:
                f.endpoint = 2, f.trigger = emu::FaultTrigger::Bytes, f.count = uint64_t(random.between(22, 150000));
                break;
            case Place::BetweenChunks:
                f.endpoint = 2, f.trigger = emu::FaultTrigger::Bytes,
                f.count = 21 + 65536u * uint64_t(random.between(1, 20));
                break;
            // A mode set makes some 27 register calls and 40 pixel calls (the frame cleared,
            // then the whole picture); a re-attach 5 more register calls for the claim; a
            // video picture a header, its pixels and one register list.
            case Place::ModeSet:
            case Place::Reattach:
                f.endpoint = random.chance(0.5) ? 3 : 2, f.trigger = emu::FaultTrigger::Calls;
                f.count = uint64_t(random.between(0, f.endpoint == 3 ? 31 : 39));
                break;
            case Place::Overlay:
                f.endpoint = random.chance(0.3) ? 3 : 2, f.trigger = emu::FaultTrigger::Calls;
                f.count = uint64_t(random.between(0, f.endpoint == 3 ? 0 : 2));
                break;
            case Place::AnyCall:
                f.endpoint = random.pick(std::vector<int>{0, 0x81}), f.trigger = emu::FaultTrigger::Calls;
                f.count = uint64_t(random.between(0, f.endpoint ? 1 : 40));
                break;
        }
        return f;
    }

    // Schedules a fault (none is pending) and runs the operation whose traffic it is placed
    // in: a drawing for the transfer places (the whole screen, so that its pixels go out in
    // many chunks), a mode switch, a video picture, a replug and the update that re-attaches.
    void scheduleFault() {
        Place place = Place(random.between(0, 6));
        if (place == Place::Reattach && !mirror.dongle->unavailable) place = Place::AnyCall;
        emu::schedule(mirror.device, faultAt(place));
        pending = place;
        faultPending = true;
        switch (place) {
            case Place::Header: draw(); break;
            case Place::Data:
            case Place::BetweenChunks:
                mirror.fill(rect(0, 0, rig::MirrorRig::width(), rig::MirrorRig::height()), anyPixel());
                break;
            case Place::ModeSet: switchMode(); break;
            case Place::Overlay: showVideo(); break;
            case Place::Reattach:
                replug();
                draw();
                break;
            case Place::AnyCall: anyOperation(); break;
        }
    }

    void replug() {
        if (mirror.device.plugged()) return;
        mirror.device.replug();
        ++replugs;
    }

    // ---- checks ----------------------------------------------------------------------------------
    // The dongle object after any operation: one driver record; a dongle it counts as there has
    // an open, claimed handle and a mode.
    void expectConsistent(int op) {
        const RavixDongle* d = mirror.dongle;
        ASSERT_EQ(rig::MirrorRig::driverRecords(), 1) << "operation " << op;
        ASSERT_TRUE(d->unavailable == 0 || d->unavailable == 1) << "operation " << op;
        if (!d->unavailable) {
            ASSERT_TRUE(mirror.handleOpen()) << "operation " << op;
            ASSERT_EQ(d->handle->claimed, 1) << "operation " << op;
        }
        ASSERT_NE(d->modeIndex, 255) << "operation " << op;
    }

    void expectPicture(int op, const char* when, const std::vector<Rect>& except) {
        const std::string difference = mirror.pictureDifference(except);
        if (difference.empty()) return;
        ++mismatched;
        ADD_FAILURE() << when << " after operation " << op << " (seed " << seed << "): " << difference;
    }

    Random random{0};
    uint64_t seed = 0;
    rig::MirrorRig mirror;
    bool faultPending = false;
    Place pending = Place::AnyCall;
    std::map<Place, int> firedAt;
    uint64_t recovered = 0, mismatched = 0;
    int replugs = 0;
    rig::KeyedAdaptor xv;
};

TEST_P(Soak, MirrorSurvivesUnplugsAndFailedTransfers) {
    const SoakCase& c = GetParam();
    seed = rig::seed(c.seed);
    random = Random(seed);
    const uint64_t target = uint64_t(c.faults) * (rig::nightly() ? 10 : 1);
    const uint64_t firedAtStart = emu::faultsFired();
    auto injected = [&] { return emu::faultsFired() - firedAtStart; };
    ASSERT_EQ(mirror.pictureDifference(), "") << "the first paint";

    int op = 0;
    for (; injected() < target && op < int(target) * 40; ++op) {
        // Time passes between operations as it does between requests, so that the
        // re-attach attempts' back-off ends now and then.
        x15host::advanceClock(kOperationMs);
        const uint64_t firedBefore = emu::faultsFired();
        const bool wasLost = mirror.dongle->unavailable;
        if (!faultPending && random.chance(0.5))
            scheduleFault();
        else
            anyOperation();
        mirror.settle();
        if (emu::faultsFired() > firedBefore) {
            faultPending = false;
            ++firedAt[pending];
        }
        expectConsistent(op);
        if (HasFatalFailure() || mismatched > 5) break;
        if (!mirror.device.plugged() && random.chance(0.5)) replug();

        if (mirror.dongle->unavailable) continue;
        if (wasLost) {
            ++recovered;
            expectPicture(op, "found again", mirror.cursorPlaces());
        } else if (op % 16 == 0 && mirror.device.plugged()) {
            expectPicture(op, "in the storm", mirror.cursorPlaces());
        }
    }

    // The last replug, then one update once the back-off is over: the whole picture
    // is back, cursor hidden.
    emu::clearFaults(mirror.device);
    faultPending = false;
    rig::MirrorRig::hideCursor();
    replug();
    x15host::advanceClock(ravix::kLongestRetryDelayMs);
    mirror.fill(rect(5, 5, 3, 3), 0x00C0FFEE & 0xFFFF);
    mirror.settle();
    EXPECT_EQ(mirror.dongle->unavailable, 0);
    expectPicture(op, "one update after the last replug", {});

    std::printf("soak %s seed=%llu operations=%d faults_injected=%llu recovered=%llu mismatched=%llu replugs=%d\n",
                c.name, static_cast<unsigned long long>(seed), op, static_cast<unsigned long long>(injected()),
                static_cast<unsigned long long>(recovered), static_cast<unsigned long long>(mismatched), replugs);
    std::printf("soak %s faults by place:", c.name);
    for (const auto& f : firedAt) std::printf(" %s=%d", nameOf(f.first), f.second);
    std::printf("\n");
    EXPECT_GE(injected(), target);
    EXPECT_EQ(mismatched, 0u);
}

const SoakCase kSoaks[] = {
    {"depth24", rig::MirrorRig::mode(800, 600), {{800, 600}, {640, 480}, {1024, 768}}, 1000, 1, 0},
    {"depth16", rig::MirrorRig::mode(640, 480, 16), {{640, 480}, {800, 600}}, 300, 2, 0},
    // The deferred mode: every transfer, re-attach, mode set and picture on the sender thread.
    {"deferred24", rig::MirrorRig::mode(800, 600), {{800, 600}, {640, 480}, {1024, 768}}, 300, 3, 5},
};

INSTANTIATE_TEST_SUITE_P(Storms, Soak, testing::ValuesIn(kSoaks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
