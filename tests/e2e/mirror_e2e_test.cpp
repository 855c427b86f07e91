// SPDX-License-Identifier: MIT
// The mirror end to end: the module started by its extension's
// initialisation on the host, the emulated dongle plugged in, a scripted
// desktop; after every step the dongle's picture equals the host screen,
// pixel for pixel, with the cursor drawn in as the module draws it, also
// after resolution changes that centre the picture in a larger mode.
#include <gtest/gtest.h>

#include "desktop/HookReports.h"
#include "desktop/XserverDesktop.h"
#include "dongle/RavixDongle.h"
#include "dongle/zv_sleep.h"
#include "emu/Emulator.h"
#include "hooks/ScreenHooks.h"
#include "module/RavixCloneModule.h"
#include "tests/e2e/MirrorPicture.h"
#include "tests/e2e/Scenario.h"
#include "x15host/host.h"
#include "x15host/xv.h"
#include "x15host/log.h"

namespace {

class MirrorEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        zv::setSleepFunction([](unsigned) {});
        ravix::setModeChangePause([](unsigned) {});
        emu::reset();
        device = emu::plug();
        x15host::clearLog();
        x15host::configure(e2e::desktopConfig());
        ASSERT_TRUE(x15host::start());
        ravixCloneDesktop = XserverDesktop{};
        ravixCloneDongle = RavixDongle{};
        xf86RavixCloneExtensionInit();
        ASSERT_EQ(ravixCloneDongle.unavailable, 0);
    }
    void TearDown() override {
        desk.reset();
        x15host::close();
        emu::reset();
        zv::setSleepFunction(nullptr);
        ravix::setModeChangePause(nullptr);
    }

    void expectMirrored(const std::string& step) {
        int x = 0, y = 0;
        GetSpritePosition(&x, &y);
        const e2e::Comparison c = e2e::compareWithScreen(device.frame(), x15host::currentCursor(), x, y);
        EXPECT_EQ(c.differing, 0) << "after \"" << step << "\": " << c.first;
    }

    // The first GC made after a mode switch moves the dongle along.
    void switchMode(int width, int height) {
        ASSERT_TRUE(x15host::switchMode(width, height));
        x15host::freeGC(x15host::createGC(x15host::screen()));
        x15host::runStep();
    }

    emu::Device device;
    std::unique_ptr<e2e::Desk> desk = std::make_unique<e2e::Desk>();
};

TEST_F(MirrorEndToEnd, EveryStepOfTheDesktopShowsOnTheDongle) {
    for (const e2e::Step& step : e2e::desktopSteps()) {
        step.run(*desk);
        expectMirrored(step.name);
    }
    EXPECT_EQ(x15host::logCount("ASSERTION"), 0);
    EXPECT_EQ(x15host::logCount("not available"), 0);
}

// The clip goes to the dongle's overlay, keyed, over the window's place.
TEST_F(MirrorEndToEnd, TheVideoClipShowsInTheDonglesOverlay) {
    for (const e2e::Step& step : e2e::desktopSteps()) {
        step.run(*desk);
        if (step.name == "video clip") break;
    }
    const emu::Overlay o = device.overlay();
    EXPECT_TRUE(o.on);
    EXPECT_TRUE(o.keyed);
    const int x = desk->c->drawable.x + e2e::kVideo.x, y = desk->c->drawable.y + e2e::kVideo.y;
    EXPECT_EQ(o.left, x);
    EXPECT_EQ(o.top, y);
    EXPECT_EQ(o.right, x + e2e::kVideo.width - 1);
    EXPECT_EQ(o.bottom, y + e2e::kVideo.height - 1);
    int pictures = 0;
    for (const x15host::XvCall& c : x15host::xvCalls()) pictures += c.kind == x15host::XvCall::PutImage;
    EXPECT_EQ(pictures, 4) << "every frame also reached the adaptor's driver";
    EXPECT_NE(device.monitor().at(x + 5, y + 5), device.frame().at(x + 5, y + 5))
        << "the monitor shows the video where the frame shows the key";
}

struct ModeCase {
    int width, height;
    int dongleWidth, dongleHeight;  // the mode the dongle runs in
};

TEST_F(MirrorEndToEnd, ResolutionChangesKeepTheMirrorCentred) {
    for (const e2e::Step& step : e2e::desktopSteps()) step.run(*desk);
    const ModeCase modes[] = {{800, 600, 800, 600}, {1280, 720, 1280, 1024}, {1024, 768, 1024, 768},
                              {700, 400, 800, 600}};
    for (const ModeCase& m : modes) {
        switchMode(m.width, m.height);
        const emu::Scanout s = device.scanout();
        EXPECT_EQ(s.width, m.dongleWidth);
        EXPECT_EQ(s.height, m.dongleHeight);
        x15host::moveSprite(m.width / 2, m.height / 2);
        x15host::runStep();
        expectMirrored(std::to_string(m.width) + "x" + std::to_string(m.height));
    }
}

}  // namespace
