// SPDX-License-Identifier: MIT
// The start-up sequence: desktop, dongle, hooks, handlers and Xv hand-off in
// that order; what survives when the desktop, the driver's records or the
// hooks' records cannot be had; and a dongle plugged in after start-up.
#include <algorithm>

#include "tests/hooks/HooksFixture.h"

namespace {
// Starts the host alone, keeps a copy of its screen members, then runs the mirror's start-up and
// checks how far it came. A full start shows in the replaced members, in the order of the log
// lines and in a sprite move that reaches the desktop through the block handler. In the failure
// tests the members must still equal the copy, so startHost() has to come before any hook is
// installed. The flag here is shared by the whole test program and makes the driver's record
// allocation return null.
bool driverRecordsFail = false;
}

// The driver's record allocation, failing on request (linked with
// --wrap=zv_new_device).
extern "C" zv_handle* __real_zv_new_device(void);
// The linker sends calls of zv_new_device here, and the __real_ name leads to the driver's own
// function. Both need C linkage to match the symbols the linker forms, and they stand outside the
// unnamed namespace, which would make them local to this file.
extern "C" zv_handle* __wrap_zv_new_device(void) { return driverRecordsFail ? nullptr : __real_zv_new_device(); }

namespace {

class Startup : public HooksTest {
protected:
    // The flag outlives the fixture, so it is cleared here, even after a failed test; otherwise
    // later tests could not get the driver's records.
    void TearDown() override {
        driverRecordsFail = false;
        HooksTest::TearDown();
    }

    // The host without the mirror yet, its screen members as they are.
    void startHost(bool render = true, bool xv = true) {
        x15host::Config c;
        c.render = render;
        c.xv = xv;
        x15host::configure(c);
        ASSERT_TRUE(x15host::start());
        // A copy of the whole screen record, not a pointer to it, so it keeps the host's functions
        // once the hooks have replaced them.
        hostMembers = *screen();
        // Without Render the picture screen is not looked up, and hostComposite stays null.
        if (render) hostComposite = GetPictureScreenIfSet(screen())->Composite;
        *desktop = XserverDesktop{};
        *dongle = RavixDongle{};
    }

    // Looks at CreateGC alone as a sign that the hooks are in; the next method compares the full
    // set of screen members, so that a partly hooked screen fails too.
    bool screenHooked() const { return screen()->CreateGC == ravixCloneCreateGC; }
    bool screenAsTheHostMadeIt() const {
        const ScreenRec& s = *screen();
        return s.CloseScreen == hostMembers.CloseScreen && s.CreateGC == hostMembers.CreateGC &&
               s.PaintWindowBackground == hostMembers.PaintWindowBackground &&
               s.PaintWindowBorder == hostMembers.PaintWindowBorder && s.CopyWindow == hostMembers.CopyWindow &&
               s.ClearToBackground == hostMembers.ClearToBackground && s.RestoreAreas == hostMembers.RestoreAreas &&
               s.InstallColormap == hostMembers.InstallColormap && s.StoreColors == hostMembers.StoreColors &&
               s.DisplayCursor == hostMembers.DisplayCursor && s.BlockHandler == hostMembers.BlockHandler;
    }
    // The block handler registered by the start-up reports sprite moves.
    bool spriteMovesReported() {
        // The move alone tells the desktop nothing: the position is picked up when runStep() runs
        // the handlers. Without the handler the desktop keeps the position it had, and this
        // returns false.
        x15host::moveSprite(321, 123);
        x15host::runStep();
        return desktop->cursorX == 321 && desktop->cursorY == 123;
    }
    static size_t logIndex(const std::string& fragment) {
        const auto& lines = x15host::logLines();
        auto it = std::find_if(lines.begin(), lines.end(),
                               [&](const x15host::LogLine& l) { return l.text.find(fragment) != std::string::npos; });
        // The index of the first line holding the fragment, or the number of lines when there is
        // none, so a missing line counts as later than every line present.
        return size_t(it - lines.begin());
    }

    ScreenRec hostMembers{};
    CompositeProcPtr hostComposite = nullptr;
};

TEST_F(Startup, BuildsDesktopThenDongleThenHooksHandlersAndXv) {
    const emu::Device device = emu::plug();
    startHost();
    ravixCloneStartMirror(screen());

    EXPECT_TRUE(XserverDesktopReady(desktop));
    EXPECT_EQ(desktop->dongle, dongle);
    EXPECT_EQ(dongle->unavailable, 0);
    EXPECT_EQ(dongle->modeIndex, 22);
    const ScreenRec& s = *screen();
    EXPECT_EQ(s.CloseScreen, ravixCloneCloseScreen);
    EXPECT_EQ(s.CreateGC, ravixCloneCreateGC);
    EXPECT_EQ(s.PaintWindowBackground, ravixClonePaintWindowBackground);
    EXPECT_EQ(s.PaintWindowBorder, ravixClonePaintWindowBorder);
    EXPECT_EQ(s.CopyWindow, ravixCloneCopyWindow);
    EXPECT_EQ(s.ClearToBackground, ravixCloneClearToBackground);
    EXPECT_EQ(s.RestoreAreas, ravixCloneRestoreAreas);
    EXPECT_EQ(s.InstallColormap, ravixCloneInstallColormap);
    EXPECT_EQ(s.StoreColors, ravixCloneStoreColors);
    EXPECT_EQ(s.DisplayCursor, ravixCloneDisplayCursor);
    EXPECT_EQ(s.BlockHandler, ravixCloneBlockHandler);
    const PictureScreenPtr picture = GetPictureScreenIfSet(screen());
    EXPECT_EQ(picture->Composite, ravixCloneComposite);
    EXPECT_EQ(picture->Glyphs, ravixCloneGlyphs);
    EXPECT_EQ(screenRec()->desktop, desktop);
    // The hook's record holds the function it replaced, which is what the wrapper calls to do the
    // real work.
    EXPECT_EQ(screenRec()->CreateGC, hostMembers.CreateGC);

    const size_t desktopLine = logIndex("XserverDesktopInit: desktop width: 1024, height: 768");
    const size_t dongleLine = logIndex("RavixDongleInit: ravix dongle set mode done");
    const size_t xvLine = logIndex("InitXV: 0 adaptor(s) for primary XVIDEO");
    EXPECT_LT(desktopLine, dongleLine);
    EXPECT_LT(dongleLine, xvLine);
    // A missing line would have the index size(). With this bound the chain of strict comparisons
    // proves both that all three lines exist and that they come in this order.
    EXPECT_LT(xvLine, x15host::logLines().size());

    // A moved pointer reaches the dongle though nothing was drawn.
    emu::clearTransfers();
    EXPECT_TRUE(spriteMovesReported());
    // The transfers were cleared just before the move, so those counted here are not left over
    // from the start-up.
    EXPECT_GT(device.stats().transfersDone, 0u);
}

TEST_F(Startup, WithoutRenderOnlyTheScreenIsHooked) {
    // Neither Render nor Xv: the start-up must go on past both and still hook the screen.
    startHost(false, false);
    ravixCloneStartMirror(screen());
    EXPECT_TRUE(screenHooked());
    EXPECT_EQ(logged("InitXV: no primary xv adpator existed\n"), 1);
}

// No dongle: everything is installed, and the dongle plugged in later is
// found by the next update once the device set is looked at again, which
// shows it the whole screen.
TEST_F(Startup, WithoutDongleEverythingIsInstalledAndTheDongleIsFoundLater) {
    startHost();
    ravixCloneStartMirror(screen());
    EXPECT_EQ(logged("KVQ: RavixDongleInit: no ravix dongle available now\n"), 1);
    EXPECT_EQ(dongle->unavailable, 1);
    EXPECT_TRUE(screenHooked());
    EXPECT_TRUE(spriteMovesReported());
    EXPECT_EQ(logged("InitXV: 0 adaptor(s)"), 1);

    const emu::Device device = emu::plug();
    x15host::advanceClock(ravix::kProbeIntervalMs);
    GCHandle gc = gcFor(&x15host::rootWindow()->drawable);
    gc->fgPixel = 0x00336699;
    xRectangle r{0, 0, 1024, 768};
    gc->ops->PolyFillRect(&x15host::rootWindow()->drawable, gc.get(), 1, &r);
    EXPECT_EQ(dongle->unavailable, 0);
    EXPECT_EQ(device.frame().at(1000, 700), (emu::Rgb{0x33, 0x66, 0x99}));
}

TEST_F(Startup, WhenTheDriverRecordsFailNothingIsHooked) {
    startHost();
    driverRecordsFail = true;
    ravixCloneStartMirror(screen());
    EXPECT_EQ(logged("KVQ: RavixDongleInit: zv_new_device failed\n"), 1);
    EXPECT_TRUE(XserverDesktopReady(desktop)) << "the desktop stays built";
    EXPECT_TRUE(screenAsTheHostMadeIt());
    EXPECT_FALSE(spriteMovesReported()) << "no block handler";
    EXPECT_EQ(logged("InitXV"), 0);
    // CloseScreen was not hooked, so the screen's close does not pass through
    // ravixCloneCloseScreen; the test frees the desktop itself.
    XserverDesktopFree(desktop);
}

// A root visual without its visual record: no pixel format, so no mirror.
TEST_F(Startup, WithoutTheRootVisualsRecordTheMirrorIsNotStarted) {
    emu::plug();
    startHost();
    screen()->rootVisual = 0xBAD;
    ravixCloneStartMirror(screen());
    EXPECT_EQ(logged("ravixCloneStartMirror: the desktop could not be built, the mirror is not started\n"), 1);
    // A dongle is plugged in, yet its initialisation is not even tried: the desktop comes first,
    // and its failure ends the start-up.
    EXPECT_EQ(logged("RavixDongleInit"), 0);
    EXPECT_TRUE(screenAsTheHostMadeIt());
    EXPECT_FALSE(spriteMovesReported());
    XserverDesktopFree(desktop);
}

// The hooks' own records: when one cannot be had nothing is hooked.
struct RecordFault {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture.
    void (*arm)(x15host::Faults&);
    const char* message;
};
std::ostream& operator<<(std::ostream& os, const RecordFault& f) { return os << f.name; }

const RecordFault kRecordFaults[] = {
    {"GCKey", [](x15host::Faults& f) { f.requestPrivate = true; }, "ravixCloneHooksInit: failed to get GC key\n"},
    {"ScreenRec", [](x15host::Faults& f) { f.xallocFailAfter = 0; },
     "ravixCloneHooksInit: failed to alloc ScreenRec\n"},
    {"ScreenKey", [](x15host::Faults& f) { f.setPrivate = true; }, "ravixCloneHooksInit: failed to set ScreenKey\n"},
};

class HookRecordFault : public Startup, public testing::WithParamInterface<RecordFault> {};

TEST_P(HookRecordFault, LeavesTheScreenAlone) {
    startHost();
    // Armed only after the host is up, so that the fault meets the hooks' initialisation and not
    // the host's own start.
    GetParam().arm(x15host::faults());
    EXPECT_FALSE(ravixCloneHooksInit(screen()));
    // Disarmed before the checks and the teardown, which must not run into the fault as well.
    x15host::faults() = x15host::Faults{};
    EXPECT_EQ(logged(GetParam().message), 1);
    EXPECT_TRUE(screenAsTheHostMadeIt());
    // The Render member is compared as well, since screenAsTheHostMadeIt() covers only the
    // screen's own members.
    EXPECT_EQ(GetPictureScreenIfSet(screen())->Composite, hostComposite);
}

INSTANTIATE_TEST_SUITE_P(Records, HookRecordFault, testing::ValuesIn(kRecordFaults),
                         [](const testing::TestParamInfo<RecordFault>& i) { return std::string(i.param.name); });

}  // namespace
