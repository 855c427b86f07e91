// SPDX-License-Identifier: MIT
// The mirror as the start-up sequence builds it: the module's desktop and
// dongle objects over a host X screen and an emulated dongle. Mode sets do
// not pause; the host keeps the module's log.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "desktop/XserverDesktop.h"
#include "dongle/RavixDongle.h"
#include "dongle/zv_driver.h"
#include "dongle/zv_sleep.h"
#include "emu/Emulator.h"
#include "tests/support/SentBlocks.h"
#include "tests/support/emu_fixture.h"
#include "x15host/host.h"
#include "x15host/log.h"
#include "xsrv.h"

class Mirror : public testing::Test {
public:
    XserverDesktop* const desktop = &ravixCloneDesktop;
    RavixDongle* const dongle = &ravixCloneDongle;
    emu::Device device;

    static x15host::Config mode(int width, int height, int depth = 24) {
        return x15host::modeConfig(width, height, depth);
    }

    // A desktop larger than the screen's current mode.
    static x15host::Config virtualDesktop(int modeWidth, int modeHeight, int virtualX, int virtualY) {
        x15host::Config c = mode(modeWidth, modeHeight);
        c.virtualX = virtualX;
        c.virtualY = virtualY;
        return c;
    }

protected:
    void SetUp() override {
        zv::setSleepFunction([](unsigned) {});
        emu::reset();
        x15host::clearLog();
        deferUpdateTime = 0;
        gFirst = 1;
    }

    void TearDown() override {
        if (XserverDesktopReady(desktop)) XserverDesktopFree(desktop);
        dropAllRecords();
        if (x15host::started()) x15host::close();
        emu::reset();
        zv::setSleepFunction(nullptr);
        deferUpdateTime = 0;
    }

    void startHost(const x15host::Config& config) {
        x15host::configure(config);
        ASSERT_TRUE(x15host::start());
        paintScreen();
    }

    // As the start-up sequence: the desktop, then the dongle.
    void buildMirror() {
        *desktop = XserverDesktop{};
        *dongle = RavixDongle{};
        desktop->dongle = dongle;
        XserverDesktopInit(desktop, x15host::screen());
        ASSERT_TRUE(XserverDesktopReady(desktop));
        ASSERT_TRUE(RavixDongleInit(dongle, desktop) & 0xFF);
    }

    // Host, dongle (when plugged) and mirror, with the start-up's traffic
    // and log forgotten.
    void start(const x15host::Config& config = x15host::Config{}, bool plugged = true) {
        if (plugged) device = emu::plug();
        startHost(config);
        buildMirror();
        forget();
    }

    // As after the root window's first paint: the whole screen was reported,
    // so the frame copy (and an attached dongle) holds the screen.
    void startPainted(const x15host::Config& config = x15host::Config{}, bool plugged = true) {
        start(config, plugged);
        const ScreenPtr s = x15host::screen();
        report({{0, 0, s->width, s->height}});
        forget();
    }

    static void forget() {
        emu::clearTransfers();
        x15host::clearLog();
    }

    // No two pixels of a screen up to 2048 x 2048 are alike, none is black.
    static uint32_t pattern(int x, int y) {
        return uint32_t(y & 0xFF) << 16 | uint32_t(x & 0xFF) << 8 | 0x80 | uint32_t(x >> 8 & 7) |
               uint32_t(y >> 8 & 7) << 4;
    }
    static void paintScreen() {
        const ScreenPtr s = x15host::screen();
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) x15host::writePixel(x, y, pattern(x, y));
    }

    // Reports boxes (x1, y1, x2, y2) as one changed X region.
    void report(std::initializer_list<BoxRec> boxes) {
        std::vector<xRectangle> rects;
        for (const BoxRec& b : boxes) rects.push_back(xRectangle{b.x1, b.y1, CARD16(b.x2 - b.x1), CARD16(b.y2 - b.y1)});
        RegionPtr region = miRectsToRegion(int(rects.size()), rects.data(), CT_UNSORTED);
        desktop->markChanged(desktop, region);
        miRegionDestroy(region);
    }

    // The blocks sent since the last forget, from their transfer headers.
    std::vector<SentBlock> sentBlocks() const { return ::sentBlocks(device); }

    static int logged(const std::string& fragment) { return x15host::logCount(fragment); }

    static emu::Rgb colour(uint32_t pixel) {
        return emu::Rgb{uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)};
    }

    // The dongle's picture shows the screen's pixels of [x1, x2) x [y1, y2)
    // at (dx, dy) further on.
    void expectPictureShowsScreen(int x1, int x2, int y1, int y2, int dx = 0, int dy = 0) const {
        const emu::Image picture = device.frame();
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                ASSERT_EQ(picture.at(x + dx, y + dy), colour(x15host::readPixel(x, y)))
                    << "screen pixel " << x << "," << y;
    }

    bool handleOpen() const { return dongle->handle && dongle->handle->usb && dongle->handle->usb->udev; }
};
