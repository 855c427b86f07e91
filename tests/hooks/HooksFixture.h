// SPDX-License-Identifier: MIT
// The hooks over a host screen, as the start-up sequence installs them
// (module desktop and dongle, no dongle plugged unless a test plugs one),
// with the desktop's markChanged, markCopied and setCursorImage replaced by
// recorders. Windows are plain records a test lays out itself; GCs come
// from the host and so pass through the CreateGC wrapper.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "desktop/HookReports.h"
#include "desktop/XserverDesktop.h"
#include "dongle/RavixDongle.h"
#include "dongle/zv_driver.h"
#include "dongle/zv_sleep.h"
#include "emu/Emulator.h"
#include "hooks/GCHooks.h"
#include "hooks/HookRecords.h"
#include "hooks/ScreenHooks.h"
#include "module/Startup.h"
#include "tests/support/emu_fixture.h"
#include "x15host/host.h"
#include "x15host/log.h"
#include "xsrv.h"

inline bool operator==(const BoxRec& a, const BoxRec& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}
inline std::ostream& operator<<(std::ostream& os, const BoxRec& b) {
    return os << "(" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ")";
}

using Boxes = std::vector<BoxRec>;

// The boxes of a region, in the server's banded order.
inline Boxes boxesOf(RegionPtr region) {
    const BoxRec* b = REGION_RECTS(region);
    return region && REGION_NOTEMPTY(region) ? Boxes(b, b + REGION_NUM_RECTS(region)) : Boxes{};
}

// The banded boxes of the union of these X rectangles: the form any region
// of the same pixels has.
inline Boxes unionOf(std::vector<xRectangle> rects) {
    RegionPtr r = miRectsToRegion(int(rects.size()), rects.data(), CT_UNSORTED);
    Boxes out = boxesOf(r);
    miRegionDestroy(r);
    return out;
}

struct Report {
    enum Kind { Changed, Copied } kind;
    Boxes boxes;
    int dx, dy;
};
inline std::ostream& operator<<(std::ostream& os, const Report& r) {
    os << (r.kind == Report::Changed ? "changed" : "copied") << " [";
    for (const BoxRec& b : r.boxes) os << b << " ";
    if (r.kind == Report::Copied) os << "] by (" << r.dx << "," << r.dy << ")";
    return os << "]";
}
inline bool operator==(const Report& a, const Report& b) {
    return a.kind == b.kind && a.boxes == b.boxes && (a.kind == Report::Changed || (a.dx == b.dx && a.dy == b.dy));
}
inline Report changed(Boxes boxes) { return Report{Report::Changed, std::move(boxes), 0, 0}; }
inline Report copied(Boxes boxes, int dx, int dy) { return Report{Report::Copied, std::move(boxes), dx, dy}; }

// A mapped, viewable child of the root at (x, y), w x h, whose visible
// inside (and border) is its whole box until a test sets other clips.
class TestWindow {
public:
    TestWindow(int x, int y, int w, int h) {
        ScreenPtr s = x15host::screen();
        DrawableRec& d = rec_.drawable;
        d.type = DRAWABLE_WINDOW;
        d.c_class = 1;
        d.depth = s->rootDepth;
        d.bitsPerPixel = static_cast<unsigned char>(x15host::bitsPerPixel());
        d.id = 0x200000 + static_cast<XID>(++serial());
        d.x = static_cast<short>(x);
        d.y = static_cast<short>(y);
        d.width = static_cast<unsigned short>(w);
        d.height = static_cast<unsigned short>(h);
        d.pScreen = s;
        d.serialNumber = 0x300000 + serial();
        rec_.parent = x15host::rootWindow();
        rec_.mapped = rec_.realized = rec_.viewable = 1;
        BoxRec box{d.x, d.y, static_cast<short>(x + w), static_cast<short>(y + h)};
        for (RegionRec* r : {&rec_.clipList, &rec_.borderClip, &rec_.winSize, &rec_.borderSize})
            miRegionInit(r, &box, 1);
    }
    ~TestWindow() {
        for (RegionRec* r : {&rec_.clipList, &rec_.borderClip, &rec_.winSize, &rec_.borderSize}) miRegionUninit(r);
        dixFreePrivates(rec_.devPrivates);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    WindowPtr get() { return &rec_; }
    DrawablePtr drawable() { return &rec_.drawable; }
    // What is visible of the inside; the border clip follows unless given.
    void setClip(std::vector<xRectangle> inside) { setRegion(&rec_.clipList, std::move(inside)); }
    void setBorderClip(std::vector<xRectangle> border) { setRegion(&rec_.borderClip, std::move(border)); }
    void moveTo(int x, int y) {
        rec_.drawable.x = static_cast<short>(x);
        rec_.drawable.y = static_cast<short>(y);
        ++rec_.drawable.serialNumber;
    }

private:
    static int& serial() {
        static int n = 0;
        return n;
    }
    static void setRegion(RegionPtr r, std::vector<xRectangle> rects) {
        RegionPtr made = miRectsToRegion(int(rects.size()), rects.data(), CT_UNSORTED);
        miRegionCopy(r, made);
        miRegionDestroy(made);
    }
    WindowRec rec_{};
};

struct GCDeleter {
    void operator()(GC* gc) const { x15host::freeGC(gc); }
};
using GCHandle = std::unique_ptr<GC, GCDeleter>;

class HooksTest : public testing::Test {
public:
    XserverDesktop* const desktop = &ravixCloneDesktop;
    RavixDongle* const dongle = &ravixCloneDongle;
    std::vector<Report> reports;
    std::vector<CursorPtr> cursorsShown;
    std::vector<unsigned> pauses;

    static HooksTest& current() { return *instance(); }

    static x15host::Config mode(int width, int height) {
        x15host::Config c;
        c.modeWidth = width;
        c.modeHeight = height;
        c.render = true;
        return c;
    }

protected:
    void SetUp() override {
        instance() = this;
        zv::setSleepFunction([](unsigned) {});
        ravix::setModeChangePause([](unsigned seconds) { current().pauses.push_back(seconds); });
        emu::reset();
        x15host::clearLog();
    }

    void TearDown() override {
        if (x15host::started()) x15host::close();
        dropAllRecords();
        emu::reset();
        zv::setSleepFunction(nullptr);
        ravix::setModeChangePause(nullptr);
        instance() = nullptr;
    }

    // The host, then the start-up sequence on its screen, then the recorders.
    void start(const x15host::Config& config = mode(1024, 768)) {
        x15host::configure(config);
        ASSERT_TRUE(x15host::start());
        *desktop = XserverDesktop{};
        *dongle = RavixDongle{};
        ravixCloneStartMirror(x15host::screen());
        ASSERT_TRUE(XserverDesktopReady(desktop));
        record();
        x15host::clearLog();
    }

    void record() {
        desktop->markChanged = [](XserverDesktop*, RegionPtr r) { current().reports.push_back(changed(boxesOf(r))); };
        desktop->markCopied = [](XserverDesktop*, RegionPtr r, int dx, int dy) {
            current().reports.push_back(copied(boxesOf(r), dx, dy));
        };
        desktop->setCursorImage = [](XserverDesktop*, CursorPtr c) { current().cursorsShown.push_back(c); };
    }

    static ScreenPtr screen() { return x15host::screen(); }
    static RavixCloneScreenRec* screenRec() { return ravixCloneScreenRecOf(screen()); }

    // A GC of the screen validated for the drawable.
    static GCHandle gcFor(DrawablePtr d, int lineWidth = 0) {
        GCHandle gc(x15host::createGC(screen()));
        gc->lineWidth = static_cast<unsigned short>(lineWidth);
        x15host::validateGC(gc.get(), d);
        return gc;
    }

    static int logged(const std::string& fragment) { return x15host::logCount(fragment); }

private:
    static HooksTest*& instance() {
        static HooksTest* t = nullptr;
        return t;
    }
};
