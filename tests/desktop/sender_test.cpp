// SPDX-License-Identifier: MIT
// The deferred mode with its sender thread: changes merged until the
// deferral's timer stages them, the same bytes on the wire as the default
// mode sends for the merged area, intermediate pictures skipped but never
// mixed, and the dongle's other work (re-attach, mode set with its frame
// clear, the pause after a mode change, Xv pictures) done by the sender
// thread while the X thread goes on.
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "dongle/ravix_sender.h"
#include "dongle/zv_stream.h"
#include "tests/desktop/MirrorFixture.h"
#include "tests/support/SenderSettle.h"
#include "tests/support/SentBlocks.h"

namespace {

constexpr int kDeferMs = 5;

// The bytes the dongle took, as runs of consecutive calls to one endpoint:
// the deferred mode gathers an update's transfers into fewer, larger calls
// (dongle/zv_stream.h), so streams are compared, not calls.
struct EndpointRun {
    uint8_t endpoint;
    std::vector<uint8_t> data;
    bool operator==(const EndpointRun& o) const { return endpoint == o.endpoint && data == o.data; }
};

std::vector<EndpointRun> outRuns() {
    std::vector<EndpointRun> runs;
    for (const emu::TransferRecord& r : emu::transfers()) {
        if (r.direction != emu::Direction::Out || r.result < 0) continue;
        if (runs.empty() || runs.back().endpoint != r.endpoint) runs.push_back(EndpointRun{r.endpoint, {}});
        runs.back().data.insert(runs.back().data.end(), r.data.begin(), r.data.end());
    }
    return runs;
}

size_t outCallsTo(uint8_t endpoint) {
    size_t n = 0;
    for (const emu::TransferRecord& r : emu::transfers())
        if (r.direction == emu::Direction::Out && r.endpoint == endpoint) ++n;
    return n;
}

// The pixels of each block sent on endpoint 2.
std::vector<std::vector<uint8_t>> blockData() {
    std::vector<std::vector<uint8_t>> blocks;
    for (StreamedTransfer& t : streamedTransfers()) blocks.push_back(std::move(t.data));
    return blocks;
}

// Holds the sender thread in a pause job until released.
struct Latch {
    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    bool open = false;
};
Latch latch;

void holdUntilReleased(unsigned) {
    std::unique_lock<std::mutex> g(latch.lock);
    latch.held = true;
    latch.changed.notify_all();
    latch.changed.wait(g, [] { return latch.open; });
}

// The threads the mode set's pauses ran on.
std::mutex pausesLock;
std::vector<pthread_t> pauseThreads;
void recordPauseThread(unsigned) {
    std::lock_guard<std::mutex> g(pausesLock);
    pauseThreads.push_back(pthread_self());
}

void wakeDesktop(void* arg) {
    XserverDesktop* d = static_cast<XserverDesktop*>(arg);
    d->scheduleUpdate(d);
}

class Deferred : public Mirror {
protected:
    void SetUp() override {
        Mirror::SetUp();
        latch.held = latch.open = false;
        pauseThreads.clear();
    }

    void TearDown() override {
        release();
        ravix::stopSender(dongle);
        Mirror::TearDown();
    }

    // The mirror started with every change sent at once, its first whole
    // picture sent; from then on deferred through the sender thread.
    void startDeferred(const x15host::Config& config = mode(1024, 768)) {
        startPainted(config);
        deferUpdateTime = kDeferMs;
        ASSERT_TRUE(ravix::startSender(dongle, wakeDesktop, desktop));
        ASSERT_TRUE(ravix::sendsFromThread(dongle));
    }

    void settle() { settleDeferred(desktop, dongle); }

    void hold() {
        ravix::submitPause(dongle, 0, holdUntilReleased);
        std::unique_lock<std::mutex> g(latch.lock);
        latch.changed.wait(g, [] { return latch.held; });
    }
    static void release() {
        std::lock_guard<std::mutex> g(latch.lock);
        latch.open = true;
        latch.changed.notify_all();
    }

    // A whole-screen update meets a fault on the data endpoint after count
    // calls or bytes: the dongle is given up once, with the lines of a loss.
    // The traffic log and the log start with the update.
    void loseDongleInWholeScreenUpdate(emu::FaultAction action, emu::FaultTrigger trigger, uint64_t count) {
        emu::Fault fault;
        fault.action = action;
        fault.trigger = trigger;
        fault.endpoint = 2;
        fault.count = count;
        emu::schedule(device, fault);
        forget();
        x15host::fillFramebuffer(0, 0, 1024, 768, 0x00336699);
        report({{0, 0, 1024, 768}});
        settle();
        EXPECT_EQ(dongle->unavailable, 1);
        EXPECT_EQ(logged("KVQ: Zorvek_Update_Region: ioctl failed\n"), 1);
        EXPECT_EQ(logged("Zorvek_Update_Region: driver becomes not available now\n"), 1);
    }

    // A 16 x 16 cursor of one colour, its hot spot in the middle, at (x, y).
    void showCursor(int x, int y, int size = 16) {
        std::vector<uint32_t> pixels(size_t(size) * size, 0x00FF00FF);
        std::vector<uint8_t> mask(size_t(size) * ((size + 7) / 8), 0xFF);
        desktop->server.defineCursor(&desktop->server, size, size, size / 2, size / 2, pixels.data(), mask.data());
        x15host::moveSprite(x, y);
        desktop->trackCursor(desktop);
    }
};

// The bytes of one update of the merged area: reported at once in the
// default mode, piece by piece within one deferral in the deferred mode.
TEST_F(Deferred, AnUpdateSendsTheBytesOfTheDefaultModeForTheMergedArea) {
    struct Case {
        const char* name;
        std::vector<BoxRec> pieces;
        int cursorSize;  // 0: no cursor
    } const cases[] = {
        {"one fill", {{10, 10, 18, 18}}, 0},
        {"fills far apart", {{0, 0, 30, 2}, {100, 50, 120, 60}, {1000, 700, 1024, 768}}, 0},
        {"overlapping fills", {{100, 100, 300, 200}, {200, 150, 400, 300}}, 0},
        {"the whole screen", {{0, 0, 512, 768}, {512, 0, 1024, 768}}, 0},
        {"under the cursor", {{490, 490, 510, 510}, {600, 600, 610, 610}}, 16},
        {"beside the cursor", {{10, 10, 40, 40}}, 16},
        {"under a cursor larger than its staging area", {{480, 480, 520, 520}}, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto paint = [&] {
            uint32_t colour = 0x00102030;
            for (const BoxRec& b : c.pieces)
                x15host::fillFramebuffer(b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1, colour += 0x00111111);
        };
        startPainted(mode(1024, 768));
        if (c.cursorSize) showCursor(500, 500, c.cursorSize);
        paint();
        forget();
        std::vector<xRectangle> rects;
        for (const BoxRec& b : c.pieces)
            rects.push_back(xRectangle{b.x1, b.y1, CARD16(b.x2 - b.x1), CARD16(b.y2 - b.y1)});
        RegionPtr merged = miRectsToRegion(int(rects.size()), rects.data(), CT_UNSORTED);
        desktop->markChanged(desktop, merged);
        miRegionDestroy(merged);
        const std::vector<EndpointRun> byDefault = outRuns();
        const size_t defaultCalls = outCallsTo(2);
        ASSERT_FALSE(byDefault.empty());
        TearDown();
        SetUp();

        startDeferred();
        if (c.cursorSize) showCursor(500, 500, c.cursorSize);
        settle();
        paint();
        forget();
        for (const BoxRec& b : c.pieces) report({b});
        EXPECT_TRUE(emu::transfers().empty()) << "nothing goes out before the deferral";
        settle();
        EXPECT_EQ(logged("deferredUpdateTimerCallback\n"), 1) << "one update for the merged changes";
        EXPECT_TRUE(outRuns() == byDefault)
            << "deferred: " << outRuns().size() << " runs, by default " << byDefault.size();
        // The data endpoint's bytes go in calls of up to 1 MiB, not a call
        // per header and per 64 KiB.
        size_t streamed = 0;
        for (const EndpointRun& r : byDefault) streamed += r.endpoint == 2 ? r.data.size() : 0;
        EXPECT_LE(outCallsTo(2), streamed / zv::kStreamCallBytes + 2);
        if (defaultCalls > 2) {
            EXPECT_LT(outCallsTo(2), defaultCalls);
        }
        // The picture is the screen's, but where the cursor is drawn.
        const int half = c.cursorSize / 2;
        expectPictureShowsScreen(0, 1024, 0, 500 - half);
        expectPictureShowsScreen(0, 1024, 500 + half, 768);
        TearDown();
        SetUp();
    }
}

// While both staging buffers are out, changes merge: the picture of the
// moment in between is never sent, and every update is one whole picture
// of one moment.
TEST_F(Deferred, IntermediatePicturesAreSkippedButNeverMixed) {
    startDeferred();
    hold();
    const uint32_t colours[] = {0x00AA0000, 0x0000BB00, 0x000000CC, 0x00DDDD00};
    for (uint32_t colour : colours) {
        x15host::fillFramebuffer(0, 0, 1024, 768, colour);
        report({{0, 0, 1024, 768}});
        for (int i = 0; i < kDeferMs; ++i) x15host::runStep(1);
    }
    EXPECT_TRUE(emu::transfers().empty());
    EXPECT_EQ(logged("deferredUpdateTimerCallback\n"), 4);
    release();
    settle();

    std::vector<uint32_t> sent;
    for (const std::vector<uint8_t>& pixels : blockData()) {
        ASSERT_EQ(pixels.size(), 1024u * 768u * 4u);
        uint32_t first;
        std::memcpy(&first, pixels.data(), 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            uint32_t p;
            std::memcpy(&p, &pixels[i], 4);
            ASSERT_EQ(p, first) << "a picture mixed of two moments, pixel " << i / 4;
        }
        sent.push_back(first & 0x00FFFFFF);
    }
    EXPECT_EQ(sent, (std::vector<uint32_t>{colours[0], colours[1], colours[3]}));
    expectPictureShowsScreen(0, 1024, 0, 768);
}

// The mode set of a resolution change, with its frame clear and pauses,
// and the pause after it run on the sender thread: the X thread's call
// returns before any of it reaches the wire, and learns the outcome later.
TEST_F(Deferred, TheModeSetAndItsPauseRunOnTheSenderThread) {
    startDeferred();
    zv::setSleepFunction(recordPauseThread);
    hold();
    forget();
    EXPECT_EQ(dongle->Zorvek_ReInit(dongle, desktop), 0);
    ravix::submitPause(dongle, 5, recordPauseThread);
    EXPECT_TRUE(emu::transfers().empty());
    EXPECT_EQ(logged("Zorvek_ReInit: ravix dongle set mode done\n"), 0);
    release();
    settle();
    EXPECT_EQ(logged("KVQ: zv_handle_command\n"), 1);
    EXPECT_EQ(logged("Zorvek_ReInit: ravix dongle set mode done\n"), 1);
    EXPECT_EQ(device.scanout().width, 1024);
    std::lock_guard<std::mutex> g(pausesLock);
    ASSERT_FALSE(pauseThreads.empty());
    for (pthread_t t : pauseThreads) EXPECT_FALSE(pthread_equal(t, pthread_self())) << "paused on the X thread";
}

// A dongle unplugged in the middle of an update is given up by the sender
// thread; its lines reach the log in order from the X thread; once it is
// back, the re-attach (search, claim, mode set) runs on the sender thread
// and the whole picture with the cursor follows.
TEST_F(Deferred, UnpluggedDuringATransferIsFoundAgainByTheSenderThread) {
    startDeferred();
    showCursor(700, 400);
    settle();
    loseDongleInWholeScreenUpdate(emu::FaultAction::Unplug, emu::FaultTrigger::Bytes, 100000);
    const std::vector<x15host::LogLine>& lines = x15host::logLines();
    const auto at = [&](const std::string& fragment) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text.find(fragment) != std::string::npos) return int(i);
        return -1;
    };
    EXPECT_GE(at("usb_error_grab"), 0);
    EXPECT_LT(at("usb_error_grab"), at("ioctl failed")) << "the sender's lines keep their order";

    device.replug();
    zv::setSleepFunction(recordPauseThread);
    forget();
    x15host::fillFramebuffer(100, 100, 50, 50, 0x00FFEEDD);
    report({{100, 100, 150, 150}});
    settle();
    EXPECT_EQ(dongle->unavailable, 0);
    EXPECT_EQ(logged("KVQ: zv_re_dongle: a dongle found at"), 1);
    expectPictureShowsScreen(0, 1024, 0, 380);
    expectPictureShowsScreen(0, 680, 380, 768);
    const emu::Image picture = device.frame();
    EXPECT_EQ(picture.at(700, 400), colour(0x00FF00FF)) << "the cursor is drawn over the whole picture";
    std::lock_guard<std::mutex> g(pausesLock);
    ASSERT_FALSE(pauseThreads.empty());
    for (pthread_t t : pauseThreads) EXPECT_FALSE(pthread_equal(t, pthread_self()));
}

// A call of the stream that fails ends the update: the dongle is given up
// at once and nothing more of the update is sent, though the calls after it
// would have gone through.
TEST_F(Deferred, AFailedCallEndsTheStream) {
    startDeferred();
    settle();
    loseDongleInWholeScreenUpdate(emu::FaultAction::Error, emu::FaultTrigger::Calls, 1);
    EXPECT_EQ(outCallsTo(2), 2u) << "one call through, one failed, none after";
}

// Xv pictures go to the overlay through the sender thread, each copied
// when handed over; while one is on its way the latest waits, and those in
// between are skipped.
TEST_F(Deferred, XvPicturesGoThroughTheSenderThread) {
    startDeferred();
    std::vector<uint8_t> yuy2(size_t(64) * 48 * 2);
    zv_command picture = zvOverlayCommand(100, 100, 64, 48, 4, 64, 48, yuy2.data(), 0x0101FE, 0x4000, 0x4000);
    hold();
    for (uint8_t value : {0x10, 0x20, 0x30}) {
        std::fill(yuy2.begin(), yuy2.end(), value);
        EXPECT_TRUE(ravix::submitOverlay(dongle, picture, yuy2.size()));
    }
    std::fill(yuy2.begin(), yuy2.end(), 0);
    release();
    settle();
    const emu::Overlay overlay = device.overlay();
    EXPECT_TRUE(overlay.on);
    EXPECT_EQ(overlay.left, 100);
    EXPECT_EQ(overlay.right, 163);
    const std::vector<std::vector<uint8_t>> blocks = blockData();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], std::vector<uint8_t>(yuy2.size(), 0x10));
    EXPECT_EQ(blocks[1], std::vector<uint8_t>(yuy2.size(), 0x30)) << "the latest picture comes next";
}

// The sender thread ends at once when told, even in the middle of a long
// pause; jobs not begun are dropped.
TEST_F(Deferred, StoppingEndsAPauseAndDropsWhatWaits) {
    startDeferred();
    ravix::submitPause(dongle, 100000, nullptr);
    report({{0, 0, 30, 2}});
    for (int i = 0; i < kDeferMs; ++i) x15host::runStep(1);
    ravix::stopSender(dongle);
    EXPECT_FALSE(ravix::sendsFromThread(dongle));
    EXPECT_TRUE(emu::transfers().empty());
}

}  // namespace
