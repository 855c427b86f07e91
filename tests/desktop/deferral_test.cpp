// SPDX-License-Identifier: MIT
// A non-zero deferral batches a burst of changes into one update, sent by
// an X server timer of the host.
#include "tests/desktop/MirrorFixture.h"

namespace {

class Deferral : public Mirror {
protected:
    void SetUp() override {
        Mirror::SetUp();
        startPainted(mode(1024, 768));
        deferUpdateTime = 40;
    }

    static void passTime(CARD32 ms) {
        x15host::advanceClock(ms);
        x15host::runStep();
    }
};

TEST_F(Deferral, BurstOfChangesIsSentOnceWhenTheTimerFires) {
    x15host::fillFramebuffer(0, 0, 30, 2, 0x00FF0000);
    x15host::fillFramebuffer(100, 10, 30, 2, 0x0000FF00);
    report({{0, 0, 30, 2}});
    EXPECT_TRUE(desktop->timerPending);
    report({{100, 10, 130, 12}});
    EXPECT_TRUE(emu::transfers().empty());

    passTime(39);
    EXPECT_TRUE(emu::transfers().empty());
    passTime(1);
    EXPECT_EQ(logged("deferredUpdateTimerCallback\n"), 1);
    EXPECT_FALSE(desktop->timerPending);
    EXPECT_EQ(sentBlocks(), std::vector<SentBlock>{block(0, 0, 130, 12)});
    expectPictureShowsScreen(0, 130, 0, 12);

    // The timer is not re-armed by itself; the next change arms it again.
    forget();
    passTime(100);
    EXPECT_EQ(logged("deferredUpdateTimerCallback\n"), 0);
    report({{0, 0, 30, 2}});
    passTime(40);
    EXPECT_EQ(logged("deferredUpdateTimerCallback\n"), 1);
    EXPECT_EQ(sentBlocks().size(), 1u);
}

TEST_F(Deferral, SpriteMoveSendsPendingChangesAtOnce) {
    report({{0, 0, 30, 2}});
    x15host::moveSprite(300, 300);
    desktop->trackCursor(desktop);
    EXPECT_FALSE(sentBlocks().empty());
    forget();
    passTime(40);
    EXPECT_EQ(logged("deferredUpdateTimerCallback\n"), 1);
    EXPECT_TRUE(sentBlocks().empty());
}

TEST_F(Deferral, FreeingTheDesktopDisarmsThePendingTimer) {
    report({{0, 0, 30, 2}});
    XserverDesktopFree(desktop);
    EXPECT_FALSE(XserverDesktopReady(desktop));
    passTime(40);
    EXPECT_EQ(logged("deferredUpdateTimerCallback\n"), 0);
}

}  // namespace
