// SPDX-License-Identifier: MIT
// A desktop record filled just enough for the update server: a 32-bit frame
// copy, a test "screen" that grabRegion copies from, and a dongle whose
// slots record their calls.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "desktop/XserverDesktop.h"
#include "dongle/RavixDongle.h"
#include "tests/pipeline/TestRects.h"

struct DongleCall {
    enum Kind { UpdateRegion, UpdateCursor } kind;
    Rect rect;                     // (x1, y1)-(x2, y2) as the call passed them
    std::vector<uint32_t> pixels;  // the picture of a cursor call
};

inline std::ostream& operator<<(std::ostream& os, const DongleCall& c) {
    return os << (c.kind == DongleCall::UpdateRegion ? "region " : "cursor ") << c.rect;
}

inline bool operator==(const DongleCall& a, const DongleCall& b) { return a.kind == b.kind && a.rect == b.rect; }

inline DongleCall regionCall(Rect r) { return DongleCall{DongleCall::UpdateRegion, r, {}}; }
inline DongleCall cursorCall(Rect r) { return DongleCall{DongleCall::UpdateCursor, r, {}}; }

class PipelineTest : public testing::Test {
public:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;
    static constexpr uint32_t kCursorPixel = 0xC0FFEE00;

    XserverDesktop desktop{};
    RavixDongle dongle{};
    std::vector<uint32_t> screen;          // what the X screen shows
    std::vector<std::vector<Rect>> grabs;  // the rectangles of each grabRegion call
    std::vector<DongleCall> calls;
    int loseOnCall = -1;  // the dongle call (counted from 0) whose transfer fails and loses the dongle

    VNCServerST& server() { return desktop.server; }
    SConnectionST& connection() { return desktop.server.connection; }
    ManagedPixelBuffer& rendered() { return desktop.server.renderedCursor; }

    void SetUp() override {
        current() = this;
        screen.resize(kWidth * kHeight);
        for (size_t i = 0; i < screen.size(); ++i) screen[i] = 0x01000000u + static_cast<uint32_t>(i);

        FullFramePixelBuffer& frame = desktop.frame;
        FullFramePixelBufferInit(&frame);
        frame.embeddedFormat.bitsPerPixel = 32;
        frame.embeddedFormat.depth = 24;
        frame.width = kWidth;
        frame.height = kHeight;
        frame.data = static_cast<uint8_t*>(Xalloc(screen.size() * 4));
        std::memcpy(frame.data, screen.data(), screen.size() * 4);

        dongle.srcWidth = kWidth;
        dongle.srcHeight = kHeight;
        dongle.Zorvek_Update_Region = recordRegion;
        dongle.Zorvek_Update_Cursor = recordCursor;
        desktop.dongle = &dongle;
        desktop.grabRegion = grabRegion;

        VNCServerSTInit(&desktop.server);
        server().setPixelBuffer(&server(), &desktop);
    }

    void TearDown() override {
        VNCServerSTFree(&desktop.server);
        FullFramePixelBufferFree(&desktop.frame);
        current() = nullptr;
    }

    void change(Rect r) {
        ScopedRegion region(boxRegion(r.x1, r.y1, r.x2, r.y2));
        server().addChanged(&server(), region.get());
    }
    // A w x h cursor, every pixel shown.
    void defineCursor(int w, int h, int hotX = 0, int hotY = 0) {
        const std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, kCursorPixel);
        const std::vector<uint8_t> mask(static_cast<size_t>((w + 7) / 8) * h, 0xFF);
        server().defineCursor(&server(), w, h, hotX, hotY, pixels.data(), mask.data());
    }
    void move(int x, int y) { server().moveCursor(&server(), x, y); }
    void update() { server().sendUpdates(&server()); }
    // A fresh desktop, server and dongle, for one more case of a table.
    void restart() {
        TearDown();
        desktop = XserverDesktop{};
        dongle = RavixDongle{};
        SetUp();
    }
    void forget() {
        calls.clear();
        grabs.clear();
    }

    // Checks a cursor picture: the cursor's pixels where its image lies on
    // the frame, the screen's pixels elsewhere.
    void expectCursorPicture(const DongleCall& call, Rect image) const {
        ASSERT_EQ(call.kind, DongleCall::UpdateCursor);
        const int w = call.rect.x2 - call.rect.x1;
        for (int y = call.rect.y1; y < call.rect.y2; ++y)
            for (int x = call.rect.x1; x < call.rect.x2; ++x) {
                const bool inImage = x >= image.x1 && x < image.x2 && y >= image.y1 && y < image.y2;
                const uint32_t expected = inImage ? kCursorPixel : screen[y * kWidth + x];
                ASSERT_EQ(call.pixels[(y - call.rect.y1) * w + (x - call.rect.x1)], expected)
                    << "frame pixel " << x << "," << y;
            }
    }

private:
    static PipelineTest*& current() {
        static PipelineTest* test = nullptr;
        return test;
    }

    // As the desktop does: copy the rectangles inside the frame from the
    // screen, then send their bounding box.
    static void grabRegion(XserverDesktop* d, const Region* region) {
        PipelineTest* t = current();
        const std::vector<Rect> rects = rectsOf(*region);
        t->grabs.push_back(rects);
        Rect box{0, 0, 0, 0};
        for (size_t i = 0; i < rects.size(); ++i) {
            const Rect& r = rects[i];
            if (r.x1 >= 0 && r.y1 >= 0 && r.x2 <= kWidth && r.y2 <= kHeight)
                for (int y = r.y1; y < r.y2; ++y)
                    std::memcpy(d->frame.data + (y * kWidth + r.x1) * 4, &t->screen[y * kWidth + r.x1],
                                static_cast<size_t>(r.x2 - r.x1) * 4);
            box = i == 0 ? r
                         : Rect{std::min(box.x1, r.x1), std::min(box.y1, r.y1), std::max(box.x2, r.x2),
                                std::max(box.y2, r.y2)};
        }
        if (!rects.empty())
            d->dongle->Zorvek_Update_Region(d->dongle, 0, d->frame.data, box.x1, box.x2, box.y1, box.y2);
    }

    static void record(RavixDongle* dongle, DongleCall call) {
        std::vector<DongleCall>& calls = current()->calls;
        if (int(calls.size()) == current()->loseOnCall) dongle->unavailable = 1;
        calls.push_back(std::move(call));
    }

    static void recordRegion(RavixDongle* dongle, int exact, unsigned char*, int x1, int x2, int y1, int y2) {
        EXPECT_EQ(exact, 0);
        record(dongle, regionCall(Rect{x1, y1, x2, y2}));
    }

    static void recordCursor(RavixDongle* dongle, unsigned char* pixels, int x1, int x2, int y1, int y2) {
        DongleCall call = cursorCall(Rect{x1, y1, x2, y2});
        call.pixels.resize(static_cast<size_t>(x2 - x1) * (y2 - y1));
        if (!call.pixels.empty()) std::memcpy(call.pixels.data(), pixels, call.pixels.size() * 4);
        record(dongle, std::move(call));
    }
};
