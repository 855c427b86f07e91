// SPDX-License-Identifier: MIT
// Building the desktop for a host screen: size, pixel format, frame copy,
// colormap, and the start-up of the dongle object on top of it.
#include <cstring>

#include <fcntl.h>

#include "tests/desktop/MirrorFixture.h"

namespace {

using DesktopInit = Mirror;

TEST_F(DesktopInit, WithoutVirtualSizeTakesTheModeSize) {
    startHost(mode(1024, 768));
    // Wired by hand and not through buildMirror, so the log checked below holds no lines from the
    // dongle's start-up.
    desktop->dongle = dongle;
    XserverDesktopInit(desktop, x15host::screen());
    ASSERT_TRUE(XserverDesktopReady(desktop));
    EXPECT_EQ(desktop->frame.width, 1024);
    EXPECT_EQ(desktop->frame.height, 768);
    EXPECT_EQ(logged("XserverDesktopInit: desktop virtualX < width\n"), 1);
    EXPECT_EQ(logged("XserverDesktopInit: desktop virtualY < height\n"), 1);
    EXPECT_EQ(logged("XserverDesktopInit: desktop width: 1024, height: 768\n"), 1);
    EXPECT_EQ(logged("XserverDesktopInit: desktop virtualX: 1024, virtualY: 768\n"), 1);
    // Depth 24 at 32 bits per pixel: the log shows the bits per pixel.
    EXPECT_EQ(logged("XserverDesktopInit: desktop color depth: 32\n"), 1);
    EXPECT_EQ(desktop->frame.format->depth, 24);
    EXPECT_EQ(desktop->colormap, x15host::defaultColormap());
    for (const x15host::LogLine& line : x15host::logLines()) EXPECT_EQ(line.type, X_ERROR) << line.text;
}

TEST_F(DesktopInit, VirtualSizeBeyondTheModeMakesALargerDesktopAndExtendMode) {
    emu::plug();
    startHost(virtualDesktop(1024, 768, 1280, 1024));
    buildMirror();
    EXPECT_EQ(desktop->frame.width, 1280);
    EXPECT_EQ(desktop->frame.height, 1024);
    EXPECT_EQ(logged("virtualX <"), 0);
    EXPECT_EQ(logged("XserverDesktopInit: desktop virtualX: 1280, virtualY: 1024\n"), 1);
    EXPECT_EQ(dongle->extendMode, 1);
    EXPECT_EQ(logged("RavixDongleInit: now EXTEND mode\n"), 1);
    // The mode still follows the screen's current mode.
    EXPECT_EQ(dongle->modeIndex, 22);
    // Rows are as wide as the desktop, not the mode: 1280 * 4 = 5120 bytes, against 4096 for 1024
    // pixels.
    EXPECT_EQ(dongle->stride, 1280 * 4);
    // The frame copy holds the whole desktop, down to its last pixel.
    desktop->grabScreen(desktop);
    uint32_t last = 0;
    std::memcpy(&last, desktop->frame.data + (1280 * 1024 - 1) * 4, 4);
    EXPECT_EQ(last, x15host::readPixel(1279, 1023));
}

TEST_F(DesktopInit, PixelFormatComesFromTheRootVisualsMasks) {
    startHost(mode(640, 480, 16));
    desktop->dongle = dongle;
    XserverDesktopInit(desktop, x15host::screen());
    const PixelFormat& pf = *desktop->frame.format;
    EXPECT_EQ(pf.bitsPerPixel, 16);
    EXPECT_EQ(pf.depth, 16);
    EXPECT_FALSE(pf.bigEndian);
    // A shift is the position of the mask's lowest set bit, and a maximum is the mask moved down
    // by it. With 5, 6 and 5 bits, red is 0xF800 >> 11 = 31 and green 0x07E0 >> 5 = 63.
    EXPECT_EQ(pf.redShift, 11);
    EXPECT_EQ(pf.redMax, 31);
    EXPECT_EQ(pf.greenShift, 5);
    EXPECT_EQ(pf.greenMax, 63);
    EXPECT_EQ(pf.blueShift, 0);
    EXPECT_EQ(pf.blueMax, 31);
}

// The screen names its root visual by id, so the record has to be searched for; null means no
// record has that id. The pointer leads into the screen's own table, so a change made through it
// is seen by XserverDesktopInit.
VisualRec* rootVisual(ScreenPtr s) {
    for (int i = 0; i < s->numVisuals; ++i)
        if (s->visuals[i].vid == s->rootVisual) return &s->visuals[i];
    return nullptr;
}

TEST_F(DesktopInit, EmptyMaskGivesShiftMinusOneAndMaximumZero) {
    startHost(mode(640, 480));
    VisualRec* visual = rootVisual(x15host::screen());
    ASSERT_NE(visual, nullptr);
    // Must come before XserverDesktopInit, which derives the format from the masks. With no bit
    // set there is no lowest bit, hence the shift of -1.
    visual->greenMask = 0;
    desktop->dongle = dongle;
    XserverDesktopInit(desktop, x15host::screen());
    EXPECT_EQ(desktop->frame.format->greenShift, -1);
    EXPECT_EQ(desktop->frame.format->greenMax, 0);
    EXPECT_EQ(desktop->frame.format->redShift, 16);
    EXPECT_EQ(desktop->frame.format->redMax, 255);
}

TEST_F(DesktopInit, RootVisualWithoutRecordStopsTheDesktop) {
    startHost(mode(640, 480));
    x15host::screen()->rootVisual = 0xDEAD;
    desktop->dongle = dongle;
    // The failure is told twice in different words, on stderr and in the X log, so the capture has
    // to surround the call.
    testing::internal::CaptureStderr();
    XserverDesktopInit(desktop, x15host::screen());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "no visual rec for root visual\n");
    EXPECT_FALSE(XserverDesktopReady(desktop));
    EXPECT_EQ(desktop->frame.data, nullptr);
    EXPECT_EQ(logged("XserverDesktopInit: no visual for the root visual, the desktop is not built\n"), 1);
    XserverDesktopFree(desktop);  // harmless on a desktop that was not built
}

TEST_F(DesktopInit, NoDongleStillChoosesTheModeAndFillsTheSlots) {
    startHost(mode(800, 600));
    // buildMirror asserts that RavixDongleInit succeeds, so a missing dongle still counts as a
    // valid start: it is marked unavailable, but its mode and slots are set.
    buildMirror();
    EXPECT_EQ(logged("KVQ: RavixDongleInit: no ravix dongle available now\n"), 1);
    EXPECT_EQ(dongle->unavailable, 1);
    EXPECT_EQ(dongle->modeIndex, 14);
    EXPECT_EQ(logged("RavixDongleInit: ravix dongle mode index: 14\n"), 1);
    EXPECT_EQ(logged("set mode"), 0);
    EXPECT_EQ(dongle->extendMode, 0);
    EXPECT_EQ(dongle->bytesPerPixel, 4);
    // The same buffer, not a second copy: the dongle sees what the desktop writes there, and the
    // pointer is good for as long as the desktop keeps the buffer.
    EXPECT_EQ(dongle->frame, desktop->frame.data);
    EXPECT_NE(dongle->Zorvek_Update_Region, nullptr);
    EXPECT_NE(dongle->PutImage, nullptr);
    EXPECT_NE(dongle->Zorvek_Empty, nullptr);
}

TEST_F(DesktopInit, DongleAtStartUpIsPutIntoTheScreensMode) {
    start(mode(800, 600), true);
    EXPECT_EQ(dongle->unavailable, 0);
    EXPECT_TRUE(handleOpen());
    EXPECT_EQ(device.scanout().width, 800);
    EXPECT_EQ(device.scanout().height, 600);
}

TEST_F(DesktopInit, ScreenWithoutFittingModeLeavesTheDongleUnusedAndClosed) {
    device = emu::plug();
    startHost(mode(1920, 1080));
    buildMirror();
    EXPECT_EQ(logged("RavixDongleInit: found no proper mode\n"), 1);
    // 255 is the index left when no mode fits. Start-up still reports success, as buildMirror
    // asserts.
    EXPECT_EQ(dongle->modeIndex, 255);
    EXPECT_EQ(dongle->unavailable, 1);
    EXPECT_FALSE(handleOpen());
    // Clears the start-up's messages, so the checks below show that a change reported to an unused
    // dongle neither sends nor logs anything.
    forget();
    report({{0, 0, 100, 100}});
    EXPECT_TRUE(emu::transfers().empty());
    EXPECT_TRUE(x15host::logLines().empty());
}

// The module opens no kernel device: the record says so with a value that
// is never a descriptor, so the kernel-device operations leave the
// server's descriptor 0 alone and the dongle's updates keep flowing.
TEST_F(DesktopInit, NoKernelDeviceIsOpenedAndNoneIsClosed) {
    startPainted(mode(1024, 768));
    EXPECT_EQ(dongle->kernelFd, -1);
    // F_GETFD returns the descriptor's flags, or -1 once it is closed, so an equal result after
    // the mode change shows that descriptor 0 was left open.
    const int standardInput = fcntl(0, F_GETFD);
    Zorvek_SetMode(dongle, 1920, 1080, 3);  // no mode fits
    EXPECT_EQ(fcntl(0, F_GETFD), standardInput);
    // A size that fits follows the one that does not, so the report at the end runs after a failed
    // mode change, a good one and a blank.
    Zorvek_SetMode(dongle, 1024, 768, 3);
    Zorvek_Blank(dongle);
    EXPECT_TRUE(x15host::logLines().empty());
    forget();
    report({{0, 0, 40, 10}});
    EXPECT_EQ(sentBlocks(), std::vector<SentBlock>{block(0, 0, 40, 10)});
}

}  // namespace
