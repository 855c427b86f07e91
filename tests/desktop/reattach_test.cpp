// SPDX-License-Identifier: MIT
// Losing the dongle and finding it again: a failed transfer gives it up,
// the next update re-attaches it and sends the whole picture; attempts that
// keep failing back off, and a change of the device set ends the wait; a
// mode that can never be set does not make every update try again.
#include "tests/desktop/MirrorFixture.h"

namespace {

class Reattach : public Mirror {
protected:
    void unplugOnNextPicture() {
        emu::Fault fault;
        fault.action = emu::FaultAction::Unplug;
        fault.endpoint = 2;
        emu::schedule(device, fault);
    }

    void expectWholePictureSent() {
        const std::vector<SentBlock> blocks = sentBlocks();
        ASSERT_FALSE(blocks.empty());
        const SentBlock whole = block(0, 0, dongle->srcWidth, dongle->srcHeight);
        EXPECT_EQ(blocks.back(), whole);
        for (const SentBlock& b : blocks) EXPECT_EQ(b, whole) << "the update sent no rectangle of its own";
        expectPictureShowsScreen(0, dongle->srcWidth, 0, dongle->srcHeight);
    }
};

TEST_F(Reattach, UnpluggedDuringAnUpdateIsFoundAgainAfterItsReturn) {
    startPainted(mode(1024, 768));
    unplugOnNextPicture();
    report({{10, 10, 50, 50}});
    EXPECT_EQ(logged("KVQ: Zorvek_Update_Region: ioctl failed\n"), 1);
    EXPECT_EQ(logged("Zorvek_Update_Region: driver becomes not available now\n"), 1);
    EXPECT_EQ(dongle->unavailable, 1);
    EXPECT_FALSE(handleOpen());

    // Still away: the next update looks once; later ones wait for the
    // back-off, sending and logging nothing.
    report({{10, 10, 50, 50}});
    EXPECT_EQ(logged("KVQ: RAVIX_Reopen: zv_re_dongle failed\n"), 1);
    forget();
    report({{10, 10, 50, 50}});
    EXPECT_TRUE(emu::transfers().empty());
    EXPECT_TRUE(x15host::logLines().empty());
    x15host::advanceClock(ravix::kFirstRetryDelayMs);
    report({{10, 10, 50, 50}});
    EXPECT_EQ(logged("KVQ: RAVIX_Reopen: zv_re_dongle failed\n"), 1);
    EXPECT_EQ(dongle->unavailable, 1);

    // Back on the bus: the next look at the device set, one probe interval
    // later, finds it although the back-off has grown longer.
    device.replug();
    forget();
    x15host::fillFramebuffer(300, 300, 100, 100, 0x00ABCDEF);
    x15host::advanceClock(ravix::kProbeIntervalMs);
    report({{300, 300, 400, 400}});
    EXPECT_EQ(dongle->unavailable, 0);
    EXPECT_TRUE(handleOpen());
    EXPECT_EQ(device.scanout().width, 1024);
    expectWholePictureSent();

    // Updates flow again.
    forget();
    report({{0, 0, 30, 2}});
    EXPECT_EQ(sentBlocks(), std::vector<SentBlock>{block(0, 0, 30, 2)});
}

// A dongle that is there but cannot be claimed (or does not answer) is
// tried at start-up and by the first update, then 0.5 s, 1 s, 2 s, 4 s and
// 8 s apart, however many updates come; each attempt closes its handle and
// sends nothing after the failing call. Once it can be claimed, the next
// attempt attaches it, sets its mode and sends the whole picture; a later
// loss is retried at once again.
TEST_F(Reattach, AttemptsOnATroubledDongleBackOff) {
    struct {
        const char* name;
        void (*trouble)(const emu::Device& d);
        void (*heal)(const emu::Device& d);
    } const cases[] = {
        {"claim refused", [](const emu::Device& d) { d.setClaimError(-EBUSY); },
         [](const emu::Device& d) { d.setClaimError(0); }},
        {"every transfer fails",
         [](const emu::Device& d) {
             emu::Fault f;
             f.action = emu::FaultAction::Error;
             f.sticky = true;
             emu::schedule(d, f);
         },
         [](const emu::Device& d) { emu::clearFaults(d); }},
    };
    for (const auto& c : cases) {
        SetUp();
        device = emu::plug();
        c.trouble(device);
        startPainted(mode(800, 600), false);  // plugged above
        EXPECT_EQ(dongle->unavailable, 1) << c.name;
        // Updates every 100 ms for 24 s; the times of the attempts.
        std::vector<uint32_t> attempts;
        for (uint32_t t = 0; t <= 24000; t += 100) {
            forget();
            report({{0, 0, 10, 10}});
            if (logged("KVQ: RAVIX_Reopen: zv_re_dongle failed\n")) attempts.push_back(t);
            EXPECT_FALSE(handleOpen()) << c.name;
            EXPECT_LE(emu::transfers().size(), 1u) << c.name << " at " << t;  // the claim's first message at most
            x15host::advanceClock(100);
        }
        EXPECT_EQ(attempts, (std::vector<uint32_t>{500, 1500, 3500, 7500, 15500, 23500})) << c.name;

        c.heal(device);
        forget();
        uint32_t waited = 0;
        for (; dongle->unavailable && waited <= ravix::kLongestRetryDelayMs; waited += 100) {
            x15host::advanceClock(100);
            report({{0, 0, 10, 10}});
        }
        EXPECT_EQ(dongle->unavailable, 0) << c.name;
        EXPECT_EQ(device.scanout().width, 800) << c.name;
        expectWholePictureSent();

        // Attached again: a loss is retried by the next update, as at first.
        unplugOnNextPicture();
        report({{10, 10, 50, 50}});
        device.replug();
        report({{10, 10, 50, 50}});
        EXPECT_EQ(dongle->unavailable, 0) << c.name;
        TearDown();
    }
}

// A drawing update that finds the dongle again sends the whole picture,
// which has no cursor: the cursor is drawn again on top of it.
TEST_F(Reattach, DrawingUpdateThatReattachesDrawsTheCursorAgain) {
    startPainted(mode(640, 480));
    VNCServerST& server = desktop->server;
    const std::vector<uint32_t> white(28 * 4, 0x00FFFFFF);
    const std::vector<uint8_t> mask(4 * 4, 0xFF);
    server.defineCursor(&server, 28, 4, 0, 0, white.data(), mask.data());
    server.moveCursor(&server, 100, 100);
    server.sendUpdates(&server);
    ASSERT_EQ(device.frame().at(100, 100), (emu::Rgb{0xFF, 0xFF, 0xFF}));

    unplugOnNextPicture();
    report({{300, 300, 340, 340}});
    ASSERT_EQ(dongle->unavailable, 1);
    device.replug();
    forget();
    report({{300, 300, 340, 340}});
    EXPECT_EQ(dongle->unavailable, 0);
    EXPECT_EQ(device.frame().at(100, 100), (emu::Rgb{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(device.frame().at(127, 103), (emu::Rgb{0xFF, 0xFF, 0xFF}));
    expectPictureShowsScreen(0, 640, 110, 480);
}

TEST_F(Reattach, DonglePluggedInAfterStartUpShowsTheWholeDesktop) {
    startPainted(mode(800, 600), false);
    EXPECT_EQ(dongle->unavailable, 1);
    device = emu::plug();
    x15host::advanceClock(ravix::kProbeIntervalMs);
    report({{0, 0, 10, 10}});
    EXPECT_EQ(dongle->unavailable, 0);
    EXPECT_EQ(device.scanout().width, 800);
    EXPECT_EQ(device.scanout().height, 600);
    expectWholePictureSent();
}

// The whole picture goes out without the cursor; the cursor follows it.
TEST_F(Reattach, CursorUpdateAlsoReattachesAndThenDrawsTheCursor) {
    startPainted(mode(640, 480), false);
    device = emu::plug();
    x15host::advanceClock(ravix::kProbeIntervalMs);
    std::vector<uint8_t> pixels(28 * 2 * 4, 0xFF);
    dongle->Zorvek_Update_Cursor(dongle, pixels.data(), 10, 38, 10, 12);
    EXPECT_EQ(dongle->unavailable, 0);
    const std::vector<SentBlock> blocks = sentBlocks();  // the mode set's clear first
    ASSERT_GE(blocks.size(), 2u);
    EXPECT_EQ(blocks[blocks.size() - 2], block(0, 0, 640, 480));
    EXPECT_EQ(blocks.back(), block(10, 10, 28, 2));
    EXPECT_EQ(device.frame().at(10, 10), (emu::Rgb{0xFF, 0xFF, 0xFF}));
    expectPictureShowsScreen(0, 640, 12, 480);
}

// A desktop taller than the mode it falls back to (1280 x 1700 in the
// 1280 x 1024 mode, centred 338 lines up) shows its centred part: only
// the lines on the mode's frame are sent.
TEST_F(Reattach, PictureTallerThanTheModeShowsItsCentredPart) {
    startPainted(mode(1280, 1700), false);
    device = emu::plug();
    x15host::advanceClock(ravix::kProbeIntervalMs);
    report({{0, 0, 10, 10}});
    EXPECT_EQ(dongle->modeIndex, 28);
    const std::vector<SentBlock> blocks = sentBlocks();  // the mode set's clear first
    ASSERT_FALSE(blocks.empty());
    for (const SentBlock& b : blocks) EXPECT_EQ(b, block(0, 0, 1280, 1024));
    expectPictureShowsScreen(0, 1280, 338, 338 + 1024, 0, -338);
}

// A dongle whose every transfer times out, with the time-outs taking real
// (scaled) time and the server's clock real: the update whose transfer
// times out gives the dongle up without another transfer, and every attempt
// after it waits at least nine times as long as the time-out blocked the
// server, so no two time-outs come closer than that.
TEST_F(Reattach, TimedOutTransfersBlockTheServerOncePerWait) {
    constexpr uint32_t kTimeoutMs = 40;  // the driver's 10 s, scaled
    x15host::Config config = mode(640, 480);
    config.realClock = true;
    startPainted(config);
    emu::Wire wire;
    wire.timeoutScale = double(kTimeoutMs) / zv::kClaimedTimeoutMs;
    emu::setWire(wire);
    emu::Fault fault;
    fault.action = emu::FaultAction::Timeout;
    fault.sticky = true;
    emu::schedule(device, fault);

    auto timedOutCalls = [] {
        size_t n = 0;
        for (const emu::TransferRecord& r : emu::transfers()) n += r.result == -ETIMEDOUT;
        return n;
    };
    std::vector<uint32_t> ends;  // when each time-out had ended
    size_t seen = 0;
    for (const uint32_t stop = GetTimeInMillis() + 2500; int32_t(GetTimeInMillis() - stop) < 0;) {
        report({{0, 0, 10, 10}});
        const size_t now = timedOutCalls();
        if (now == seen) continue;
        EXPECT_EQ(now - seen, 1u) << "one time-out per update";
        seen = now;
        ends.push_back(GetTimeInMillis());
    }
    EXPECT_EQ(dongle->unavailable, 1);
    ASSERT_GE(ends.size(), 3u);
    for (size_t i = 1; i < ends.size(); ++i)
        EXPECT_GE(ends[i] - ends[i - 1], ravix::kBlockedShare * kTimeoutMs) << "time-out " << i;
}

// The back-off takes only differences of the server's clock: a wait that
// spans the clock's wrap ends on time, and after weeks without an update the
// attempt is due and the device set may be looked at.
TEST(Backoff, TakesOnlyDifferencesOfTheClock) {
    struct {
        const char* name;
        uint32_t failedAt, now;
        bool due;
    } const cases[] = {
        {"within the wait, across the wrap", 0xFFFFFF00u, 0x000000F0u, false},  // 496 ms later
        {"the wait over, across the wrap", 0xFFFFFF00u, 0x00000100u, true},     // 512 ms later
        {"thirty days later", 1000, 1000 + 30u * 24 * 3600 * 1000, true},
    };
    for (const auto& c : cases) {
        ravix::AttachBackoff backoff{ravix::AttachFailure::Lost, 0, 0, 0};
        ravix::noteFailure(backoff, ravix::AttachFailure::NotFound, c.failedAt, c.failedAt);
        ASSERT_EQ(backoff.delayMs, ravix::kFirstRetryDelayMs) << c.name;
        EXPECT_EQ(ravix::retryDue(backoff, c.now), c.due) << c.name;
        EXPECT_EQ(ravix::takeProbe(backoff, c.now), c.due) << c.name;
    }
}

// A 24-bit desktop of 320 x 240 has mode index 34, which no mode set knows.
class UnsettableMode : public Mirror {
protected:
    void SetUp() override {
        Mirror::SetUp();
        device = emu::plug();
        startHost(virtualDesktop(320, 240, 640, 480));  // room for the 640 x 480 mode switched to below
        *desktop = XserverDesktop{};
        *dongle = RavixDongle{};
        desktop->dongle = dongle;
        XserverDesktopInit(desktop, x15host::screen());
        desktop->frame.embeddedFormat.bitsPerPixel = 24;
        RavixDongleInit(dongle, desktop);
    }
};

TEST_F(UnsettableMode, IsGivenUpOnceAndNotRetriedUntilTheResolutionChanges) {
    EXPECT_EQ(dongle->modeIndex, 34);
    EXPECT_EQ(logged("RavixDongleInit: ravix dongle set mode failed\n"), 1);
    EXPECT_EQ(logged("RavixDongleInit: mode index 34 cannot be set"), 1);
    EXPECT_EQ(dongle->unavailable, 1);
    EXPECT_FALSE(handleOpen());

    forget();
    std::vector<uint8_t> pixels(28 * 2 * 3);
    for (int i = 0; i < 3; ++i) {
        report({{0, 0, 10, 10}});
        dongle->Zorvek_Update_Cursor(dongle, pixels.data(), 0, 28, 0, 2);
    }
    EXPECT_TRUE(emu::transfers().empty());
    EXPECT_TRUE(x15host::logLines().empty()) << x15host::logLines().front().text;
    EXPECT_FALSE(handleOpen());

    // A resolution change to a settable mode: the next update re-attaches.
    xf86Screens[0]->currentMode->HDisplay = 640;
    xf86Screens[0]->currentMode->VDisplay = 480;
    EXPECT_EQ(dongle->Zorvek_ReInit(dongle, desktop), 0);
    EXPECT_EQ(dongle->modeIndex, 4);
    report({{0, 0, 10, 10}});
    EXPECT_EQ(dongle->unavailable, 0);
    EXPECT_TRUE(handleOpen());
    EXPECT_EQ(device.scanout().width, 640);
    EXPECT_EQ(sentBlocks().back(), block(0, 0, 640, 480));
}

TEST_F(Reattach, ResolutionWithoutFittingModeStopsAllTraffic) {
    start(mode(1024, 768));
    xf86Screens[0]->currentMode->HDisplay = 1920;
    xf86Screens[0]->currentMode->VDisplay = 1080;
    EXPECT_EQ(dongle->Zorvek_ReInit(dongle, desktop), 0);
    EXPECT_EQ(logged("KVQ: Zorvek_ReInit: resX: 1920, resY: 1080\n"), 1);
    EXPECT_EQ(logged("Zorvek_ReInit: found no proper mode\n"), 1);
    EXPECT_EQ(dongle->unavailable, 1);
    EXPECT_FALSE(handleOpen());
    forget();
    report({{0, 0, 10, 10}});
    std::vector<uint8_t> pixels(28 * 2 * 4);
    dongle->Zorvek_Update_Cursor(dongle, pixels.data(), 0, 28, 0, 2);
    EXPECT_TRUE(emu::transfers().empty());
    EXPECT_TRUE(x15host::logLines().empty());
}

TEST_F(Reattach, ResolutionChangeSetsTheNewModeOnAnAttachedDongle) {
    start(mode(1024, 768));
    xf86Screens[0]->currentMode->HDisplay = 800;
    xf86Screens[0]->currentMode->VDisplay = 600;
    dongle->Zorvek_ReInit(dongle, desktop);
    EXPECT_EQ(logged("Zorvek_ReInit: ravix dongle set mode done\n"), 1);
    EXPECT_EQ(dongle->modeIndex, 14);
    EXPECT_EQ(dongle->srcWidth, 800);
    EXPECT_EQ(device.scanout().width, 800);
    EXPECT_EQ(dongle->unavailable, 0);
}

}  // namespace
