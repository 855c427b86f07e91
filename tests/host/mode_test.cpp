// SPDX-License-Identifier: MIT
// A mode switch as xrandr makes one: the current mode, the screen and root
// sizes change; windows are clipped to the new size; what appears of the
// root is painted through the screen; the next GC is made through the
// screen's CreateGC.
#include "screen_calls.h"

namespace {

class ModeSwitch : public DrawTest {};

TEST_F(ModeSwitch, ChangesTheModeScreenAndRoot) {
    start(16, 8);
    WindowPtr w = x15host::createWindow(root(), 10, 2, 6, 3);
    x15host::mapWindow(w);
    const unsigned long rootSerial = root()->drawable.serialNumber;

    ASSERT_TRUE(x15host::switchMode(12, 6));
    const ScrnInfoPtr scrn = xf86Screens[0];
    EXPECT_EQ(scrn->currentMode->HDisplay, 12);
    EXPECT_EQ(scrn->currentMode->VDisplay, 6);
    EXPECT_EQ(screen()->width, 12);
    EXPECT_EQ(screen()->height, 6);
    EXPECT_EQ(root()->drawable.width, 12);
    EXPECT_NE(root()->drawable.serialNumber, rootSerial);
    EXPECT_EQ(regionPictureOf(&w->clipList)[2], "..........##") << "cut at the new right edge";

    ScreenCalls calls;
    ASSERT_TRUE(x15host::switchMode(14, 8));
    const ScreenCall* paint = calls.find("background", root());
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->region, (Picture{"............##", "............##", "..............", "..............",
                                      "..............", "............##", "##############", "##############"}));
    EXPECT_FALSE(x15host::switchMode(0, 8));
}

TEST_F(ModeSwitch, NextGCIsMadeThroughTheScreen) {
    start(16, 8);
    static CreateGCProcPtr hostCreateGC;
    static int created;
    hostCreateGC = screen()->CreateGC;
    created = 0;
    screen()->CreateGC = [](GCPtr gc) {
        ++created;
        return hostCreateGC(gc);
    };
    ASSERT_TRUE(x15host::switchMode(8, 4));
    GCPtr gc = x15host::createGC(screen());
    EXPECT_EQ(created, 1);
    EXPECT_EQ(x15host::polyFillRect(&root()->drawable, gc, {{0, 0, 100, 100}}), Success);
    EXPECT_EQ(regionPictureOf(gc->pCompositeClip), Picture(4, "########"));
    x15host::freeGC(gc);
}

}  // namespace
