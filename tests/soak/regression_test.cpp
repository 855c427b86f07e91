// SPDX-License-Identifier: MIT
// Faults the soak and the random-input runs found, each kept as one plain case.
#include "tests/support/MirrorRig.h"

namespace {

class Found : public testing::Test {
protected:
    void TearDown() override { mirror.stop(); }

    // An RV16 picture of one colour, shown 1:1 in a window at (x, y).
    int showVideo(short x, short y, short w, short h, uint16_t rgb565) {
        std::vector<uint8_t> picture;
        for (int i = 0; i < w * h; ++i) picture.insert(picture.end(), {uint8_t(rgb565), uint8_t(rgb565 >> 8)});
        return xv.show(mirror.dongle, x, y, w, h, FOURCC_RV16, picture.data(), w, h);
    }

    rig::MirrorRig mirror;
    rig::KeyedAdaptor xv;
};

// The overlay engine reads each window line from the buffer line above it; a window on the
// screen's top line had its first line written before overlay buffer 1, into the frame's last
// line, so the desktop's bottom line showed video. Both buffers, in turn.
TEST_F(Found, VideoOnTheTopLineLeavesTheDesktopsBottomLineAlone) {
    for (const auto& size : {std::pair<int, int>{640, 480}, {1360, 768}}) {
        SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
        mirror.start(rig::MirrorRig::mode(size.first, size.second));
        mirror.fill(rig::rect(100, 0, 64, 16), rig::KeyedAdaptor::kColourKey);  // the overlay shows here
        for (uint16_t colour : {uint16_t(0xF800), uint16_t(0x001F)}) {
            ASSERT_EQ(showVideo(100, 0, 64, 16, colour), Success);
            EXPECT_EQ(mirror.pictureDifference(), "");
            const emu::Image monitor = mirror.device.monitor();
            EXPECT_EQ(monitor.at(100, 0), rig::MirrorRig::colourOf16(colour));
            EXPECT_EQ(monitor.at(163, 15), rig::MirrorRig::colourOf16(colour));
        }
        mirror.stop();
    }
}

// A rectangle as wide as the mirrored picture or wider, from its left edge on, was moved left
// of the picture by the widening and refused: a screen of odd width never got its whole width,
// nor a desktop wider than the screen's mode its full-width changes.
TEST_F(Found, ChangesAsWideAsThePictureOrWiderAreSent) {
    struct Case {
        const char* what;
        x15host::Config config;
        std::pair<int, int> switchTo;  // 0 x 0: no mode switch
    } cases[] = {
        {"a screen of odd width", rig::MirrorRig::mode(640, 480), {333, 222}},
        {"a desktop wider than the mode",
         [] {
             x15host::Config c = rig::MirrorRig::mode(800, 600);
             c.virtualX = 1024;
             c.virtualY = 768;
             return c;
         }(),
         {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mirror.start(c.config);
        if (c.switchTo.first) mirror.switchMode(c.switchTo.first, c.switchTo.second);
        mirror.fill(rig::rect(0, 10, rig::MirrorRig::width(), 20), 0x00336699);
        EXPECT_EQ(mirror.pictureDifference(), "");
        mirror.stop();
    }
}

// A video window off the dongle's picture (a window dragged above the screen's top edge, or
// anywhere far outside) had its picture written at an address that the transfer header's three
// bytes wrap, into the frame: the desktop showed video. It is not shown instead.
TEST_F(Found, VideoWindowOffThePictureLeavesTheDesktopAlone) {
    struct Window {
        short x, y, w, h;
    } windows[] = {{100, -10, 320, 240}, {-2, 16767, 469, 220}, {-300, 100, 320, 240}, {500, 400, 320, 240}};
    mirror.start(rig::MirrorRig::mode(640, 480));
    for (const Window& w : windows) {
        SCOPED_TRACE(std::to_string(w.x) + "," + std::to_string(w.y));
        for (int picture = 0; picture < 2; ++picture) {  // one into each buffer
            ASSERT_EQ(showVideo(w.x, w.y, w.w, w.h, 0xFFFF), Success);
            EXPECT_EQ(mirror.pictureDifference(), "");
        }
    }
    // A window on the picture is shown as before.
    mirror.fill(rig::rect(10, 10, 32, 8), rig::KeyedAdaptor::kColourKey);
    ASSERT_EQ(showVideo(10, 10, 32, 8, 0xF800), Success);
    EXPECT_EQ(mirror.device.monitor().at(10, 10), rig::MirrorRig::colourOf16(0xF800));
}

}  // namespace
