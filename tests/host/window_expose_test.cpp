// SPDX-License-Identifier: MIT
// Moving, mapping, unmapping and restacking windows: contents that move go
// through the screen's CopyWindow, what becomes visible is painted through
// PaintWindowBorder, RestoreAreas and PaintWindowBackground.
#include "screen_calls.h"

namespace {

class Exposures : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        start(12, 6);
    }
    static WindowPtr window(int x, int y, int w, int h, uint32_t bg, int border = 0, uint32_t bd = 0,
                            int backing = x15host::kNotUseful) {
        x15host::WindowAttributes a;
        a.backgroundPixel = bg;
        a.borderPixel = bd;
        a.backingStore = backing;
        WindowPtr win = x15host::createWindow(root(), x, y, w, h, border, a);
        x15host::mapWindow(win);
        return win;
    }
};

TEST_F(Exposures, MappingPaintsBorderThenBackground) {
    ScreenCalls calls;
    WindowPtr w = window(1, 1, 3, 2, kRed, 1, kBlue);
    EXPECT_EQ(calls.membersFor(w), (std::vector<std::string>{"border", "background"}));
    EXPECT_EQ(screenPicture(kRGBW), (Picture{"............", ".bbbbb......", ".brrrb......", ".brrrb......",
                                             ".bbbbb......", "............"}));
}

// The moved window's visible pixels travel (the blue mark stays with it);
// CopyWindow gets the old origin and the old visible region; the root is
// repainted where the window was.
TEST_F(Exposures, MoveCopiesContentsAndExposesTheUncoveredRoot) {
    WindowPtr w = window(1, 1, 3, 2, kRed);
    x15host::fillFramebuffer(1, 1, 1, 1, kBlue);
    ScreenCalls calls;
    x15host::moveWindow(w, 6, 3);
    const ScreenCall* copy = calls.find("copy", w);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->oldOrigin.x, 1);
    EXPECT_EQ(copy->oldOrigin.y, 1);
    EXPECT_EQ(copy->region, (Picture{"............", ".###........", ".###........", "............", "............",
                                     "............"}));
    EXPECT_EQ(calls.membersFor(w), std::vector<std::string>{"copy"}) << "nothing of it to repaint";
    const ScreenCall* rootPaint = calls.find("background", root());
    ASSERT_NE(rootPaint, nullptr);
    EXPECT_EQ(rootPaint->region, copy->region);
    EXPECT_EQ(screenPicture(kRGBW), (Picture{"............", "............", "............", "......brr...",
                                             "......rrr...", "............"}));
}

// What lay off the screen, or under another window, was not there to copy:
// it is exposed and painted with the background.
TEST_F(Exposures, MoveExposesWhatWasHidden) {
    WindowPtr w = window(-2, 1, 4, 2, kRed);
    WindowPtr over = window(4, 0, 3, 6, kGreen);
    ScreenCalls calls;
    x15host::moveWindow(w, 3, 3);  // from half off-screen to half under the green window
    const ScreenCall* paint = calls.find("background", w);
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->region, (Picture{"............", "............", "............", "...#........", "...#........",
                                      "............"}));
    EXPECT_EQ(calls.find("background", over), nullptr);
    EXPECT_EQ(screenPicture(kRGBW), (Picture{"....ggg.....", "....ggg.....", "....ggg.....", "...rggg.....",
                                             "...rggg.....", "....ggg....."}));
}

struct StackCase {
    const char* name;
    void (*change)(WindowPtr low, WindowPtr high);
    std::vector<std::string> lowMembers, highMembers, rootMembers;
    Picture after;
};

// Two overlapping windows, red below green.
TEST_F(Exposures, RestackingAndUnmappingPaintWhatAppears) {
    const std::vector<StackCase> cases = {
        {"raise the lower",
         [](WindowPtr low, WindowPtr) { x15host::raiseWindow(low); },
         {"background"},
         {},
         {},
         {"............", ".rrrr.......", ".rrrrg......", ".rrrrg......", "..gggg......", "............"}},
        {"lower the upper",
         [](WindowPtr, WindowPtr high) { x15host::lowerWindow(high); },
         {"background"},
         {},
         {},
         {"............", ".rrrr.......", ".rrrrg......", ".rrrrg......", "..gggg......", "............"}},
        {"unmap the upper",
         [](WindowPtr, WindowPtr high) { x15host::unmapWindow(high); },
         {"background"},
         {},
         {"background"},
         {"............", ".rrrr.......", ".rrrr.......", ".rrrr.......", "............", "............"}},
        {"destroy the lower",
         [](WindowPtr low, WindowPtr) { x15host::destroyWindow(low); },
         {},
         {},
         {"background"},
         {"............", "............", "..gggg......", "..gggg......", "..gggg......", "............"}},
    };
    for (const StackCase& k : cases) {
        SCOPED_TRACE(k.name);
        x15host::close();
        start(12, 6);
        WindowPtr low = window(1, 1, 4, 3, kRed);
        WindowPtr high = window(2, 2, 4, 3, kGreen);
        ScreenCalls calls;
        k.change(low, high);
        EXPECT_EQ(calls.membersFor(low), k.lowMembers);
        EXPECT_EQ(calls.membersFor(high), k.highMembers);
        EXPECT_EQ(calls.membersFor(root()), k.rootMembers);
        EXPECT_EQ(screenPicture(kRGBW), k.after);
    }
}

// A window with backing store is offered the exposure first; the host keeps
// nothing, so RestoreAreas hands the whole region back to be painted. A
// window with background None keeps what the screen showed.
TEST_F(Exposures, BackingStoreAndBackgroundNone) {
    ScreenCalls calls;
    WindowPtr backed = window(0, 0, 2, 2, kRed, 0, 0, x15host::kAlways);
    ASSERT_EQ(calls.membersFor(backed), (std::vector<std::string>{"restore", "background"}));
    EXPECT_EQ(calls.calls[0].region, calls.calls[1].region);

    x15host::fillFramebuffer(6, 0, 2, 2, kBlue);
    x15host::WindowAttributes none;
    none.background = x15host::WindowAttributes::None;
    WindowPtr clear = x15host::createWindow(root(), 6, 0, 2, 2, 0, none);
    x15host::mapWindow(clear);
    EXPECT_TRUE(calls.membersFor(clear).empty());
    EXPECT_EQ(x15host::readPixel(6, 0), kBlue);
}

TEST_F(Exposures, ClearAreaAndBorderChangesPaintThroughTheScreen) {
    WindowPtr w = window(1, 1, 4, 2, kRed, 1, kBlue);
    x15host::setWindowBackground(w, kGreen);
    EXPECT_EQ(x15host::readPixel(2, 2), kRed) << "a new background shows only when painted";
    ScreenCalls calls;
    x15host::clearArea(w, 2, 0, 0, 0);
    x15host::setWindowBorder(w, kWhite);
    EXPECT_EQ(calls.membersFor(w), (std::vector<std::string>{"background", "border"}));
    EXPECT_EQ(screenPicture(kRGBW), (Picture{"............", ".######.....", ".#rrgg#.....", ".#rrgg#.....",
                                             ".######.....", "............"}));
}

}  // namespace
