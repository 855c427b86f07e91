// SPDX-License-Identifier: MIT
// The whole mirror as the X server runs it: the host X server with the module's start-up
// sequence on its screen (desktop, dongle object, drawing hooks, handlers) and an emulated
// dongle on the bus. The soak and the random-input runs draw through the host's GCs, move and
// change the cursor, switch modes and show Xv pictures through it, and compare the dongle's
// picture with the screen.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "desktop/HookReports.h"
#include "desktop/XserverDesktop.h"
#include "dongle/RavixDongle.h"
#include "dongle/zv_driver.h"
#include "dongle/zv_sleep.h"
#include "emu/Emulator.h"
#include "hooks/ScreenHooks.h"
#include "module/Startup.h"
#include "tests/support/SenderSettle.h"
#include "tests/support/emu_fixture.h"
#include "x15host/host.h"
#include "x15host/log.h"
#include "xsrv.h"

namespace rig {

// Run sizes: the CI size unless RAVIX_NIGHTLY is set; RAVIX_SEED replays one run.
inline bool nightly() {
    const char* v = std::getenv("RAVIX_NIGHTLY");
    return v && *v && std::string(v) != "0";
}
inline uint64_t seed(uint64_t fallback) {
    const char* v = std::getenv("RAVIX_SEED");
    return v && *v ? std::strtoull(v, nullptr, 0) : fallback;
}

// A seeded source of the random choices, so that a run is replayed from its seed.
class Random {
public:
    explicit Random(uint64_t seed) : engine_(seed) {}
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }  // inclusive
    bool chance(double p) { return std::bernoulli_distribution(p)(engine_); }
    uint32_t bits() { return uint32_t(engine_()); }
    template <typename T>
    const T& pick(const std::vector<T>& from) {
        return from[size_t(between(0, int(from.size()) - 1))];
    }

private:
    std::mt19937_64 engine_;
};

inline xRectangle rect(int x, int y, int w, int h) { return xRectangle{INT16(x), INT16(y), CARD16(w), CARD16(h)}; }

// The cursor of the host with a test's bitmaps; freed when replaced or at the end.
struct CursorShape {
    int width, height, hotX, hotY;
    std::vector<uint8_t> source, mask;  // rows padded to 32 bits, least significant bit first
};

// The primary Xv adaptor as the dongle sees it: one port whose driver answers the colour key.
// Pictures go to the dongle object's PutImage as the Xv hand-off passes a client's request on.
class KeyedAdaptor {
public:
    static constexpr INT32 kColourKey = 0x0000FF00;

    KeyedAdaptor() {
        driver_.GetPortAttribute = [](ScrnInfoPtr, Atom, INT32* value, pointer) {
            *value = kColourKey;
            return int(Success);
        };
        portPrivate_.DevPriv.ptr = &portData_;
        port_.devPriv.ptr = &portPrivate_;
        adaptor_.nPorts = 1;
        adaptor_.pPorts = &port_;
        adaptor_.devPriv.ptr = &driver_;
    }
    KeyedAdaptor(const KeyedAdaptor&) = delete;
    KeyedAdaptor& operator=(const KeyedAdaptor&) = delete;

    // A picture of width x height (its bytes at buf) into the window at (x, y).
    int show(RavixDongle* dongle, short x, short y, short drwW, short drwH, int id, unsigned char* buf, short width,
             short height, short srcX = 0, short srcY = 0) {
        dongle->xvAdaptor = &adaptor_;
        return dongle->PutImage(dongle, xf86Screens[0], srcX, srcY, x, y, width, height, drwW, drwH, id, buf, width,
                                height, FALSE, nullptr, &portData_, nullptr);
    }

private:
    XvAdaptorRecPrivate driver_{};
    XvPortRecPrivate portPrivate_{};
    XvPortRec port_{};
    XvAdaptorRec adaptor_{};
    int portData_ = 0;
};

class MirrorRig {
public:
    XserverDesktop* const desktop = &ravixCloneDesktop;
    RavixDongle* const dongle = &ravixCloneDongle;
    emu::Device device;

    static x15host::Config mode(int width, int height, int depth = 24) {
        return x15host::modeConfig(width, height, depth);
    }

    // Plugs a dongle, starts the host and the mirror, and paints the whole screen once, as the
    // root window's first paint does. A deferral of deferMs ms runs the deferred mode.
    void start(const x15host::Config& config, int deferMs = 0) {
        zv::setSleepFunction([](unsigned) {});
        ravix::setModeChangePause([](unsigned) {});
        emu::reset();
        emu::setLogBudget(0);  // the runs look at the dongle's picture, not at its traffic
        x15host::clearLog();
        deferUpdateTime = deferMs;
        gFirst = 1;
        device = emu::plug();
        x15host::configure(config);
        ASSERT_TRUE(x15host::start());
        *desktop = XserverDesktop{};
        *dongle = RavixDongle{};
        ravixCloneStartMirror(x15host::screen());
        ASSERT_TRUE(XserverDesktopReady(desktop));
        gc_ = x15host::createGC(x15host::screen());
        fill(rect(0, 0, width(), height()), 0x404040);
        settle();
    }

    // In the deferred mode: until what the operations so far reported has gone out.
    void settle() { settleDeferred(desktop, dongle); }

    void stop() {
        if (gc_) x15host::freeGC(gc_);
        gc_ = nullptr;
        if (x15host::started()) {
            x15host::setCursor(nullptr);
            x15host::close();
        }
        for (CursorPtr c : cursors_) x15host::freeCursor(c);
        cursors_.clear();
        dropAllRecords();
        emu::reset();
        zv::setSleepFunction(nullptr);
        ravix::setModeChangePause(nullptr);
        deferUpdateTime = 0;
    }

    static int width() { return x15host::screen()->width; }
    static int height() { return x15host::screen()->height; }
    static DrawablePtr root() { return &x15host::rootWindow()->drawable; }

    // ---- drawing through the host's GC, as a client's requests do -----------------------
    GCPtr gcWith(uint32_t foreground) {
        gc_->fgPixel = foreground;
        gc_->stateChanges |= GCForeground;
        x15host::validateGC(gc_, root());
        return gc_;
    }
    void fill(xRectangle r, uint32_t pixel) { fillAll({r}, pixel); }
    void fillAll(std::vector<xRectangle> rects, uint32_t pixel) {
        GCPtr gc = gcWith(pixel);
        gc->ops->PolyFillRect(root(), gc, int(rects.size()), rects.data());
    }
    void segments(std::vector<xSegment> lines, uint32_t pixel) {
        GCPtr gc = gcWith(pixel);
        gc->ops->PolySegment(root(), gc, int(lines.size()), lines.data());
    }
    void copyArea(int sx, int sy, int w, int h, int dx, int dy) { copyArea(gcWith(0), sx, sy, w, h, dx, dy); }
    // As the server's request does: the region of exposures it returns is the caller's.
    static void copyArea(GCPtr gc, int sx, int sy, int w, int h, int dx, int dy) {
        if (RegionPtr exposed = gc->ops->CopyArea(root(), root(), gc, sx, sy, w, h, dx, dy)) miRegionDestroy(exposed);
    }
    // A ZPixmap image of w x h pixels in the screen's format.
    void putImage(int x, int y, int w, int h, const std::vector<uint8_t>& pixels) {
        GCPtr gc = gcWith(0);
        gc->ops->PutImage(root(), gc, x15host::screen()->rootDepth, x, y, w, h, 0, ZPixmap,
                          reinterpret_cast<char*>(const_cast<uint8_t*>(pixels.data())));
    }
    static int imageRowBytes(int w) {
        const int bits = x15host::bitsPerPixel();
        return (w * bits + 31) / 32 * 4;
    }

    // ---- sprite and cursor ------------------------------------------------------------------
    static void moveSprite(int x, int y) {
        x15host::moveSprite(x, y);
        x15host::runStep();  // the block handler reports the move
    }
    void showCursor(const CursorShape& shape) {
        static const uint16_t fore[3] = {0xFFFF, 0xFFFF, 0};
        static const uint16_t back[3] = {0, 0, 0x8000};
        CursorPtr c = x15host::createCursor(shape.width, shape.height, shape.hotX, shape.hotY, shape.source, shape.mask,
                                            fore, back);
        if (!c) return;
        x15host::setCursor(c);
        cursors_.push_back(c);
        // Only the cursor shown and the one before it may still be referenced.
        while (cursors_.size() > 2) {
            x15host::freeCursor(cursors_.front());
            cursors_.erase(cursors_.begin());
        }
    }
    static void hideCursor() { x15host::setCursor(nullptr); }

    // ---- resolution ---------------------------------------------------------------------------
    // As a mode switch: the screen takes the new size, and the next GC created tells the mirror.
    void switchMode(int w, int h) {
        if (!x15host::switchMode(w, h)) return;
        x15host::freeGC(gc_);
        gc_ = x15host::createGC(x15host::screen());
    }

    // Random bits as a pixel of the screen's depth.
    static uint32_t screenPixel(uint32_t bits) {
        const int depth = x15host::screen()->rootDepth;
        return depth >= 24 ? bits & 0xFFFFFF : bits & ((1u << depth) - 1);
    }

    // ---- the dongle's picture -----------------------------------------------------------------
    // The colour the dongle shows for a screen pixel.
    static emu::Rgb colourOf(uint32_t pixel) {
        switch (x15host::bitsPerPixel()) {
            case 8:  // the dongle's fixed 3-3-2 palette: red in bits 7-5, green 4-2, blue 1-0
                return emu::Rgb{uint8_t((pixel >> 5 & 7) * 255 / 7), uint8_t((pixel >> 2 & 7) * 255 / 7),
                                uint8_t((pixel & 3) * 255 / 3)};
            case 16: return colourOf16(uint16_t(pixel));
            default: return emu::Rgb{uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)};
        }
    }
    // A 5-6-5 pixel, its channels widened by repeating their top bits.
    static emu::Rgb colourOf16(uint16_t pixel) {
        const unsigned r = pixel >> 11 & 0x1F, g = pixel >> 5 & 0x3F, b = pixel & 0x1F;
        return emu::Rgb{uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2)};
    }

    // Where the dongle's picture differs from the mirrored part of the screen (the screen's
    // current mode, at the centring offset), outside the rectangles given; "" when nowhere.
    std::string pictureDifference(const std::vector<Rect>& except = {}) const {
        const emu::Image picture = device.frame();
        const int w = dongle->srcWidth, h = dongle->srcHeight;
        const int dx = (dongle->dstWidth - w) / 2, dy = (dongle->dstHeight - h) / 2;
        if (picture.width < w + dx || picture.height < h + dy)
            return "picture of " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                   " for a screen of " + std::to_string(w) + "x" + std::to_string(h);
        int differing = 0;
        std::string first;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool skipped = false;
                for (const Rect& r : except) skipped |= x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2;
                if (skipped || picture.at(x + dx, y + dy) == colourOf(x15host::readPixel(x, y))) continue;
                if (!differing++) first = std::to_string(x) + "," + std::to_string(y);
            }
        return differing ? std::to_string(differing) + " pixels differ, the first at " + first : "";
    }

    // Where the cursor may stand on the dongle's picture: the rendered cursor and the place it
    // was last drawn at.
    std::vector<Rect> cursorPlaces() const {
        const VNCServerST& s = desktop->server;
        const Point o = s.renderedCursorOrigin;
        return {Rect{o.x, o.y, o.x + s.renderedCursor.width, o.y + s.renderedCursor.height}, s.connection.cursorRect};
    }

    bool handleOpen() const { return dongle->handle && dongle->handle->usb && dongle->handle->usb->udev; }

    static int driverRecords() {
        int n = 0;
        for (const zv_handle* h = zv_devices; h; h = h->next) ++n;
        return n;
    }

private:
    GCPtr gc_ = nullptr;
    std::vector<CursorPtr> cursors_;
};

// A table-driven test over a 640 x 480 mirror started afresh for each case.
template <typename Case>
class MirrorCases : public testing::TestWithParam<Case> {
protected:
    void SetUp() override { mirror.start(MirrorRig::mode(640, 480)); }
    void TearDown() override { mirror.stop(); }
    MirrorRig mirror;
};

}  // namespace rig
