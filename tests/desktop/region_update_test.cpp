// SPDX-License-Identifier: MIT
// A reported change, from the host screen through the frame copy to the
// dongle's picture: what is grabbed, the rectangle that is sent, and where
// it lands.
#include <cstring>

#include "tests/desktop/MirrorFixture.h"

namespace {

class RegionUpdate : public Mirror {
protected:
    uint32_t framePixel(int x, int y) const {
        uint32_t p = 0;
        std::memcpy(&p, desktop->frame.data + (size_t(y) * desktop->frame.width + x) * 4, 4);
        return p;
    }
};

TEST_F(RegionUpdate, ReportedAreaIsGrabbedAndShownOnTheDongle) {
    start(mode(1024, 768));
    x15host::fillFramebuffer(200, 100, 60, 40, 0x00FF8000);
    report({{200, 100, 260, 140}});
    for (int y = 100; y < 140; ++y)
        for (int x = 200; x < 260; ++x) ASSERT_EQ(framePixel(x, y), 0x00FF8000u) << x << "," << y;
    EXPECT_EQ(sentBlocks(), std::vector<SentBlock>{block(200, 100, 60, 40)});
    expectPictureShowsScreen(200, 260, 100, 140);
    // Nothing outside the reported area reached the picture.
    EXPECT_EQ(device.frame().at(199, 100), emu::Rgb{});
    EXPECT_EQ(device.frame().at(200, 140), emu::Rgb{});
}

TEST_F(RegionUpdate, SmallAndEdgeRectanglesAreWidenedAndKeptInside) {
    struct Case {
        BoxRec reported;
        SentBlock sent;
    } cases[] = {
        {{5, 10, 6, 11}, block(5, 10, 28, 2)},
        {{1020, 100, 1024, 104}, block(996, 100, 28, 4)},
        {{0, 765, 3, 768}, block(0, 764, 28, 4)},
    };
    startPainted(mode(1024, 768));
    for (const Case& c : cases) {
        x15host::writePixel(c.reported.x1, c.reported.y1, 0x0000FF00);
        report({c.reported});
        EXPECT_EQ(sentBlocks(), std::vector<SentBlock>{c.sent});
        // 3-byte pixels in the dongle's memory, 32-bit pixels sent.
        ASSERT_EQ(sentBlocks().front().length, uint32_t(c.sent.w * c.sent.h * 4));
        expectPictureShowsScreen(c.sent.x, c.sent.x + c.sent.w, c.sent.y, c.sent.y + c.sent.h);
        forget();
    }
}

// Drawing partly past the desktop's edge: the assertion names the
// rectangle as reported, and the part on the desktop is read and sent.
TEST_F(RegionUpdate, RectanglePartlyOffTheDesktopSendsItsPartOnIt) {
    startPainted(mode(1024, 768));
    x15host::fillFramebuffer(0, 0, 10, 10, 0x00112233);
    x15host::fillFramebuffer(1000, 700, 24, 68, 0x00445566);
    report({{-5, 0, 10, 10}});
    EXPECT_EQ(logged("KVQ: grabRegion: ASSERTION: yBeg: 0, yEnd: 10\n"), 1);
    EXPECT_EQ(logged("illegal refresh region"), 0);
    EXPECT_EQ(sentBlocks(), std::vector<SentBlock>{block(0, 0, 28, 10)});
    expectPictureShowsScreen(0, 10, 0, 10);
    forget();
    report({{1000, 700, 1100, 800}});
    EXPECT_EQ(logged("KVQ: grabRegion: ASSERTION: yBeg: 700, yEnd: 800\n"), 1);
    EXPECT_EQ(sentBlocks(), std::vector<SentBlock>{block(996, 700, 28, 68)});
    expectPictureShowsScreen(1000, 1024, 700, 768);
    // Wholly off the desktop: nothing to read or send.
    forget();
    report({{-50, -50, -10, -10}});
    EXPECT_EQ(logged("KVQ: grabRegion: ASSERTION: "), 1);
    EXPECT_TRUE(emu::transfers().empty());
}

TEST_F(RegionUpdate, TwoRectanglesAreGrabbedAndSentAsTheirBoundingBox) {
    startPainted(mode(1024, 768));
    x15host::fillFramebuffer(0, 0, 10, 10, 0x00112233);
    x15host::fillFramebuffer(100, 50, 20, 10, 0x00445566);
    x15host::fillFramebuffer(50, 20, 10, 10, 0x00778899);  // changed, but not reported
    report({{0, 0, 10, 10}, {100, 50, 120, 60}});
    EXPECT_EQ(framePixel(9, 9), 0x00112233u);
    EXPECT_EQ(framePixel(119, 59), 0x00445566u);
    EXPECT_EQ(framePixel(50, 20), pattern(50, 20));
    EXPECT_EQ(sentBlocks(), std::vector<SentBlock>{block(0, 0, 120, 60)});
    // The box is sent from the frame copy, so the unreported change stays off
    // the dongle until it is reported.
    EXPECT_EQ(device.frame().at(50, 20), colour(pattern(50, 20)));
}

TEST_F(RegionUpdate, ReportsWhileTheModuleReadsTheScreenAreDropped) {
    startPainted(mode(1024, 768));
    desktop->grabActive = true;
    report({{0, 0, 10, 10}});
    report({{20, 20, 40, 40}});
    desktop->grabActive = false;
    EXPECT_TRUE(desktop->server.tracker.isEmpty(&desktop->server.tracker));
    EXPECT_TRUE(emu::transfers().empty());
    desktop->hooksMuted = true;
    report({{0, 0, 10, 10}});
    desktop->hooksMuted = false;
    EXPECT_TRUE(emu::transfers().empty());
}

TEST_F(RegionUpdate, EmptyRegionReadsNothingAndSendsNothing) {
    startPainted(mode(1024, 768));
    ScopedRegion empty;
    desktop->grabRegion(desktop, empty.get());
    EXPECT_TRUE(emu::transfers().empty());
    EXPECT_FALSE(desktop->grabActive);
}

TEST_F(RegionUpdate, ScreenGrabSendsTheWholeDesktop) {
    start(mode(640, 480));
    desktop->grabScreen(desktop);
    EXPECT_EQ(sentBlocks(), std::vector<SentBlock>{block(0, 0, 640, 480)});
    expectPictureShowsScreen(0, 640, 0, 480);
    EXPECT_FALSE(desktop->grabActive);
}

TEST_F(RegionUpdate, CentredDesktopLandsAtTheModesOffset) {
    startPainted(mode(1280, 720));
    EXPECT_EQ(dongle->modeIndex, 28);
    EXPECT_EQ(device.scanout().height, 1024);
    x15host::fillFramebuffer(0, 0, 40, 8, 0x000000FF);
    report({{0, 0, 40, 8}});
    EXPECT_EQ(sentBlocks(), std::vector<SentBlock>{block(0, 152, 40, 8)});
    expectPictureShowsScreen(0, 40, 0, 8, 0, 152);
    // The band above the picture stays black.
    EXPECT_EQ(device.frame().at(0, 151), emu::Rgb{});
}

TEST_F(RegionUpdate, ExtendedDesktopClearsTheFirstFlagOnGrab) {
    start(virtualDesktop(1024, 768, 1280, 1024));
    EXPECT_EQ(gFirst, 1);
    report({{0, 0, 10, 10}});
    EXPECT_EQ(gFirst, 0);
}

}  // namespace
