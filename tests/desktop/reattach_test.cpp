// SPDX-License-Identifier: MIT
// Losing the dongle and finding it again: a failed transfer gives it up,
// the next update re-attaches it and sends the whole picture; a mode that
// can never be set does not make every update try again.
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

TEST_F(Reattach, UnpluggedDuringAnUpdateIsFoundAgainByTheNextOne) {
    startPainted(mode(1024, 768));
    unplugOnNextPicture();
    report({{10, 10, 50, 50}});
    EXPECT_EQ(logged("KVQ: Zorvek_Update_Region: ioctl failed\n"), 1);
    EXPECT_EQ(logged("Zorvek_Update_Region: driver becomes not available now\n"), 1);
    EXPECT_EQ(dongle->unavailable, 1);
    EXPECT_FALSE(handleOpen());

    // Still away: each update looks once and gives up.
    for (int i = 1; i <= 2; ++i) {
        report({{10, 10, 50, 50}});
        EXPECT_EQ(logged("KVQ: RAVIX_Reopen: zv_re_dongle failed\n"), i);
        EXPECT_EQ(dongle->unavailable, 1);
    }

    device.replug();
    forget();
    x15host::fillFramebuffer(300, 300, 100, 100, 0x00ABCDEF);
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
    report({{0, 0, 10, 10}});
    EXPECT_EQ(dongle->modeIndex, 28);
    const std::vector<SentBlock> blocks = sentBlocks();  // the mode set's clear first
    ASSERT_FALSE(blocks.empty());
    for (const SentBlock& b : blocks) EXPECT_EQ(b, block(0, 0, 1280, 1024));
    expectPictureShowsScreen(0, 1280, 338, 338 + 1024, 0, -338);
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
