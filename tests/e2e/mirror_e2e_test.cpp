// SPDX-License-Identifier: MIT
// The mirror end to end: the module started by its extension's
// initialisation on the host, the emulated dongle plugged in, a scripted
// desktop; after every step the dongle's picture equals the host screen,
// pixel for pixel, with the cursor drawn in as the module draws it, also
// after resolution changes that centre the picture in a larger mode. Both
// in the default mode and in the deferred mode, where the picture is
// compared once the update has gone out.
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
#include "tests/support/SenderSettle.h"
#include "tests/support/SentBlocks.h"
#include "x15host/host.h"
#include "x15host/log.h"
#include "x15host/render.h"
#include "x15host/xv.h"

namespace {

// The parameter is the deferral in milliseconds; 0 sends every change at once.
class MirrorEndToEnd : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        deferUpdateTime = GetParam();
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
        deferUpdateTime = 0;
    }

    // In the deferred mode: until what was reported has reached the dongle.
    static void settle() { settleDeferred(&ravixCloneDesktop, &ravixCloneDongle); }

    // The desktop's steps up to and including the one named; all of them
    // when none is.
    void runSteps(const std::string& last = "") {
        for (const e2e::Step& step : e2e::desktopSteps()) {
            step.run(*desk);
            settle();
            if (step.name == last) return;
        }
        if (!last.empty()) FAIL() << "no step \"" << last << "\"";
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
        settle();
    }

    emu::Device device;
    std::unique_ptr<e2e::Desk> desk = std::make_unique<e2e::Desk>();
};

INSTANTIATE_TEST_SUITE_P(Modes, MirrorEndToEnd, testing::Values(0, 5), [](const testing::TestParamInfo<int>& p) {
    return std::string(p.param ? "Deferred" : "Default");
});

TEST_P(MirrorEndToEnd, EveryStepOfTheDesktopShowsOnTheDongle) {
    for (const e2e::Step& step : e2e::desktopSteps()) {
        step.run(*desk);
        settle();
        expectMirrored(step.name);
    }
    EXPECT_EQ(x15host::logCount("ASSERTION"), 0);
    EXPECT_EQ(x15host::logCount("not available"), 0);
}

// The clip goes to the dongle's overlay, keyed, over the window's place.
TEST_P(MirrorEndToEnd, TheVideoClipShowsInTheDonglesOverlay) {
    runSteps("video clip");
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

TEST_P(MirrorEndToEnd, ResolutionChangesKeepTheMirrorCentred) {
    runSteps();
    const ModeCase modes[] = {
        {800, 600, 800, 600}, {1280, 720, 1280, 1024}, {1024, 768, 1024, 768}, {700, 400, 800, 600}};
    for (const ModeCase& m : modes) {
        switchMode(m.width, m.height);
        const emu::Scanout s = device.scanout();
        EXPECT_EQ(s.width, m.dongleWidth);
        EXPECT_EQ(s.height, m.dongleHeight);
        x15host::moveSprite(m.width / 2, m.height / 2);
        x15host::runStep();
        settle();
        expectMirrored(std::to_string(m.width) + "x" + std::to_string(m.height));
    }
}

xRectangle rect(int x, int y, int w, int h) { return xRectangle{INT16(x), INT16(y), CARD16(w), CARD16(h)}; }
DrawablePtr drawableOf(WindowPtr w) { return &w->drawable; }

// One request, or a few of one kind, on the mapped windows: A at (63, 53)
// inside its border, B over A's lower right part, C at (640, 80) over B.
struct Request {
    const char* name;
    void (*run)(e2e::Desk& d);
};

std::vector<uint32_t> imageOf(int w, int h, uint32_t seed) {
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u + seed) & 0xFFFFFF;
    return pixels;
}

const Request kRequests[] = {
    {"fill across the covered part of a window",
     [](e2e::Desk& d) { x15host::polyFillRect(drawableOf(d.a), d.gc(0x11AA33), {rect(250, 120, 200, 200)}); }},
    {"six fills, far apart",
     [](e2e::Desk& d) {
         std::vector<xRectangle> r;
         for (int i = 0; i < 6; ++i) r.push_back(rect(5 + 50 * i, 5 + 35 * i, 9, 7));
         x15host::polyFillRect(drawableOf(d.c), d.gc(0xAA2211), r);
     }},
    {"image",
     [](e2e::Desk& d) {
         const std::vector<uint32_t> image = imageOf(64, 48, 1);
         x15host::putImage(drawableOf(d.c), d.gc(0), x15host::screen()->rootDepth, 30, 40, 64, 48, 0, ZPixmap,
                           image.data());
     }},
    {"image partly under another window",
     [](e2e::Desk& d) {
         const std::vector<uint32_t> image = imageOf(120, 90, 7);
         x15host::putImage(drawableOf(d.a), d.gc(0), x15host::screen()->rootDepth, 290, 140, 120, 90, 0, ZPixmap,
                           image.data());
     }},
    {"area copy within a window, overlapping itself",
     [](e2e::Desk& d) { x15host::copyArea(drawableOf(d.c), drawableOf(d.c), d.gc(0), 10, 10, 150, 100, 40, 30); }},
    {"area copy from a partly covered window",
     [](e2e::Desk& d) { x15host::copyArea(drawableOf(d.a), drawableOf(d.c), d.gc(0), 300, 150, 120, 100, 100, 100); }},
    {"area copy into the covered part of a window",
     [](e2e::Desk& d) { x15host::copyArea(drawableOf(d.c), drawableOf(d.a), d.gc(0), 0, 0, 150, 120, 280, 140); }},
    {"area copy from a pixmap",
     [](e2e::Desk& d) {
         PixmapPtr p = d.pixmap(40, 30);
         x15host::polyFillRect(&p->drawable, d.gc(0x8040C0), {rect(0, 0, 40, 30)});
         x15host::copyArea(&p->drawable, drawableOf(d.a), d.gc(0), 0, 0, 40, 30, 5, 5);
     }},
    {"plane copy",
     [](e2e::Desk& d) {
         PixmapPtr bitmap = d.pixmap(32, 16, 1);
         x15host::polyFillRect(&bitmap->drawable, d.bitmapGC(), {rect(0, 0, 32, 16)});
         x15host::copyPlane(&bitmap->drawable, drawableOf(d.a), d.gc(0xE0A000), 0, 0, 32, 16, 100, 20, 1);
     }},
    {"wide diagonal segments with projecting caps",
     [](e2e::Desk& d) {
         x15host::polySegment(drawableOf(d.a), d.gc(0xFF4020, 9, CapProjecting),
                              {{20, 20, 120, 90}, {200, 40, 330, 300}});
     }},
    {"wide polyline with a sharp miter joint",
     [](e2e::Desk& d) {
         x15host::polyLine(drawableOf(d.c), d.gc(0x2080FF, 11, CapButt, JoinMiter), CoordModeOrigin,
                           {{20, 200}, {150, 60}, {280, 200}});
     }},
    {"wide arcs",
     [](e2e::Desk& d) {
         x15host::polyArc(drawableOf(d.b), d.gc(0xF0F0F0, 6), {xArc{10, 10, 100, 60, 0, 360 * 64}});
     }},
    {"text",
     [](e2e::Desk& d) {
         x15host::polyText8(drawableOf(d.a), d.gc(0x000000), 10, 300, "Deferred text");
         x15host::imageText8(drawableOf(d.c), d.gc(0xFFFF00), 150, 190, "image text");
     }},
    {"clear without exposures", [](e2e::Desk& d) { x15host::clearArea(d.a, 0, 0, 100, 80); }},
    {"Render compositing over a covered window",
     [](e2e::Desk& d) {
         PicturePtr green = d.picture(x15host::createSolidPicture(0xC000C040));
         x15host::composite(PictOpOver, green, nullptr, d.picture(x15host::createPicture(drawableOf(d.a))), 0, 0, 0, 0,
                            200, 100, 250, 200);
     }},
    {"window moved over another", [](e2e::Desk& d) { x15host::moveWindow(d.c, 300, 260); }},
};

// Each request from a picture equal to the screen: what it reported has to
// hold every pixel it changed (in the deferred mode one box, clipped by box
// arithmetic), or the dongle keeps old pixels there.
TEST_P(MirrorEndToEnd, EachRequestOnItsOwnShowsOnTheDongle) {
    runSteps("windows mapped");
    for (const Request& r : kRequests) {
        r.run(*desk);
        x15host::runStep();
        settle();
        expectMirrored(r.name);
    }
}

class DeferredEndToEnd : public MirrorEndToEnd {};
INSTANTIATE_TEST_SUITE_P(Modes, DeferredEndToEnd, testing::Values(5),
                         [](const testing::TestParamInfo<int>&) { return std::string("Deferred"); });

// The deferred update reads the whole destination of an area copy from the
// screen, wherever the pixels came from: one block, the destination clipped
// to the extents of what the window shows.
TEST_P(DeferredEndToEnd, AnAreaCopySendsItsDestination) {
    struct Case {
        const char* name;
        void (*copy)(e2e::Desk& d);
        SentBlock sent;
    } const cases[] = {
        {"within a window, overlapping itself",
         [](e2e::Desk& d) { x15host::copyArea(drawableOf(d.c), drawableOf(d.c), d.gc(0), 10, 10, 150, 100, 40, 30); },
         block(680, 110, 150, 100)},
        {"from a partly covered window",
         [](e2e::Desk& d) {
             x15host::copyArea(drawableOf(d.a), drawableOf(d.c), d.gc(0), 300, 150, 120, 100, 100, 100);
         },
         block(740, 180, 120, 100)},
        {"into a partly covered window, past its edge",
         [](e2e::Desk& d) { x15host::copyArea(drawableOf(d.c), drawableOf(d.a), d.gc(0), 0, 0, 150, 120, 280, 140); },
         block(343, 193, 140, 120)},
        {"past the window's corner",
         [](e2e::Desk& d) { x15host::copyArea(drawableOf(d.a), drawableOf(d.c), d.gc(0), 0, 0, 100, 100, 250, 180); },
         block(890, 260, 50, 40)},
        {"from a pixmap",
         [](e2e::Desk& d) {
             PixmapPtr p = d.pixmap(40, 30);
             x15host::polyFillRect(&p->drawable, d.gc(0x8040C0), {rect(0, 0, 40, 30)});
             x15host::copyArea(&p->drawable, drawableOf(d.a), d.gc(0), 0, 0, 40, 30, 5, 5);
         },
         block(68, 58, 40, 30)},
    };
    runSteps("windows mapped");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emu::clearTransfers();
        c.copy(*desk);
        settle();
        EXPECT_EQ(sentBlocks(device), std::vector<SentBlock>{c.sent});
        expectMirrored(c.name);
    }
}

}  // namespace
