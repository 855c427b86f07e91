// SPDX-License-Identifier: MIT
// The screen wrappers: window painting, moves and clears reported as
// changed or copied, pass-through members, the cursor handed to the desktop,
// reports muted inside the screen's block handler, and the close.
#include <functional>

#include "tests/hooks/HooksFixture.h"

namespace {

xRectangle rect(int x, int y, int w, int h) { return xRectangle{INT16(x), INT16(y), CARD16(w), CARD16(h)}; }

// A region the caller owns, for the members that take one.
struct OwnedRegion {
    // The list is taken by value because miRectsToRegion wants a pointer to non-const rectangles;
    // CT_UNSORTED lets them come in any order.
    explicit OwnedRegion(std::vector<xRectangle> rects)
        : region(miRectsToRegion(int(rects.size()), rects.data(), CT_UNSORTED)) {}
    ~OwnedRegion() { miRegionDestroy(region); }
    RegionPtr region;
};

// A call on the window and the reports it must leave, in order. An empty list means the call must
// report nothing at all.
struct WindowCase {
    const char* name;
    std::function<void(TestWindow&)> act;
    std::vector<Report> expected;
};
std::ostream& operator<<(std::ostream& os, const WindowCase& c) { return os << c.name; }

// Two rectangles apart from each other, both inside the test window, which spans (100, 100) to
// (150, 140). It must stay above the table below, whose initialiser reads it at program start.
const std::vector<xRectangle> kPainted = {rect(110, 110, 10, 10), rect(130, 105, 5, 30)};

const WindowCase kWindowCases[] = {
    {"BackgroundPaintedRegion",
     [](TestWindow& w) {
         OwnedRegion r(kPainted);
         x15host::screen()->PaintWindowBackground(w.get(), r.region, PW_BACKGROUND);
     },
     {changed(unionOf(kPainted))}},
    {"BorderPaintedRegion",
     [](TestWindow& w) {
         OwnedRegion r(kPainted);
         x15host::screen()->PaintWindowBorder(w.get(), r.region, PW_BORDER);
     },
     {changed(unionOf(kPainted))}},
    {"RestoredAreas",
     [](TestWindow& w) {
         OwnedRegion r(kPainted);
         EXPECT_EQ(x15host::screen()->RestoreAreas(w.get(), r.region), r.region) << "the host's result comes back";
     },
     {changed(unionOf(kPainted))}},
    {"MovedWindowIsACopyByItsDelta",
     [](TestWindow& w) {
         OwnedRegion old({rect(10, 10, 50, 40)});
         // The window is moved before CopyWindow is called, as the member is given only the old
         // origin and finds the new one in the window. The delta is new minus old: 50 - 10 = 40
         // across and 30 - 10 = 20 down.
         w.moveTo(50, 30);
         w.setBorderClip({rect(50, 30, 50, 40)});
         x15host::screen()->CopyWindow(w.get(), DDXPointRec{10, 10}, old.region);
     },
     {copied({{50, 30, 100, 70}}, 40, 20)}},
    {"MovedWindowCopyKeepsToTheVisibleBorder",
     [](TestWindow& w) {
         OwnedRegion old({rect(10, 10, 50, 40)});
         w.moveTo(50, 30);
         // Shifted by the delta, the old area would land on x 50 to 100. The border clip is only
         // 20 wide, so the reported box ends at x 70, while the delta stays 40, 20.
         w.setBorderClip({rect(50, 30, 20, 40)});
         x15host::screen()->CopyWindow(w.get(), DDXPointRec{10, 10}, old.region);
     },
     {copied({{50, 30, 70, 70}}, 40, 20)}},
    {"ClearWithoutSizeReachesTheWindowsCorner",
     [](TestWindow& w) { x15host::screen()->ClearToBackground(w.get(), 5, 5, 0, 0, FALSE); },
     {changed({{105, 105, 150, 140}})}},
    {"ClearKeepsToTheClipList",
     [](TestWindow& w) {
         // Without a size the clear runs from 100 + 5 to the window's far corner, (150, 140). The
         // clip list ends at x 130 and cuts the right edge there; the bottom edge stays at 140.
         w.setClip({rect(100, 100, 30, 40)});
         x15host::screen()->ClearToBackground(w.get(), 5, 5, 0, 0, FALSE);
     },
     {changed({{105, 105, 130, 140}})}},
    {"ClearOfAGivenSize",
     [](TestWindow& w) { x15host::screen()->ClearToBackground(w.get(), 5, 5, 10, 5, FALSE); },
     {changed({{105, 105, 115, 110}})}},
    {"ClearWithExposuresLeavesItToThePainting",
     [](TestWindow& w) { x15host::screen()->ClearToBackground(w.get(), 5, 5, 0, 0, TRUE); },
     {}},
};

class WindowMembers : public HooksTest, public testing::WithParamInterface<WindowCase> {};

// The window's origin of (100, 100) turns the window-relative arguments of the cases into screen
// coordinates: a clear at 5, 5 is reported from 105, 105.
TEST_P(WindowMembers, ReportAfterTheHostDrew) {
    start();
    TestWindow w(100, 100, 50, 40);  // background None: clearing paints nothing by itself
    GetParam().act(w);
    EXPECT_EQ(reports, GetParam().expected);
}

// The case names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Screen, WindowMembers, testing::ValuesIn(kWindowCases),
                         [](const testing::TestParamInfo<WindowCase>& i) { return std::string(i.param.name); });

using ScreenHooks = HooksTest;

// During the call the member holds the host's function, afterwards the hook.
TEST_F(ScreenHooks, TheWrappedFunctionIsInTheMemberDuringItsCall) {
    start();
    static PaintWindowProcPtr seen = nullptr;
    static PaintWindowProcPtr host = screenRec()->PaintWindowBackground;
    // Replaced in the record and not in the screen: the call below must still enter through the
    // hook, which then finds this lambda as the function to wrap.
    screenRec()->PaintWindowBackground = [](WindowPtr w, RegionPtr r, int what) {
        seen = w->drawable.pScreen->PaintWindowBackground;
        host(w, r, what);
    };
    TestWindow w(0, 0, 10, 10);
    OwnedRegion r({rect(0, 0, 4, 4)});
    screen()->PaintWindowBackground(w.get(), r.region, PW_BACKGROUND);
    // While it ran, the lambda found itself in the member, so host code that calls through the
    // member again does not come back into the hook. The next check shows that the hook was put
    // back after the call.
    EXPECT_EQ(seen, screenRec()->PaintWindowBackground);
    EXPECT_EQ(screen()->PaintWindowBackground, ravixClonePaintWindowBackground);
}

TEST_F(ScreenHooks, ColormapMembersPassThrough) {
    start();
    static int installs = 0, stores = 0;
    screenRec()->InstallColormap = [](ColormapPtr) { ++installs; };
    // Adds up the count argument, so the check for 1 also shows that it came through unaltered.
    screenRec()->StoreColors = [](ColormapPtr, int n, xColorItem*) { stores += n; };
    xColorItem item{};
    screen()->InstallColormap(x15host::defaultColormap());
    screen()->StoreColors(x15host::defaultColormap(), 1, &item);
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(stores, 1);
    EXPECT_EQ(screen()->InstallColormap, ravixCloneInstallColormap);
    EXPECT_EQ(screen()->StoreColors, ravixCloneStoreColors);
    EXPECT_TRUE(reports.empty());
}

TEST_F(ScreenHooks, EveryCursorShownGoesToTheDesktop) {
    start();
    const uint16_t white[3] = {0xFFFF, 0xFFFF, 0xFFFF}, black[3] = {0, 0, 0};
    CursorPtr cursor = x15host::createCursor(16, 16, 1, 1, std::vector<uint8_t>(64, 0xAA),
                                             std::vector<uint8_t>(64, 0xFF), white, black);
    EXPECT_TRUE(x15host::setCursor(cursor));
    EXPECT_TRUE(x15host::setCursor(nullptr));
    // The null that hides the cursor is handed on like any other, and in the order of the calls.
    EXPECT_EQ(cursorsShown, (std::vector<CursorPtr>{cursor, nullptr}));
    x15host::freeCursor(cursor);
}

// A hidden cursor reaches the real desktop too, which then draws none.
TEST_F(ScreenHooks, ANullCursorDoesNotCrashTheDesktop) {
    emu::plug();
    start();
    // From here cursor calls run setCursorImage itself; its handling of null can be read from the
    // desktop's cursor, whose width must be 0.
    desktop->setCursorImage = setCursorImage;
    EXPECT_TRUE(x15host::setCursor(nullptr));
    EXPECT_EQ(desktop->server.cursor.width, 0);
}

TEST_F(ScreenHooks, ReportsAreMutedInsideTheScreensBlockHandler) {
    start();
    static bool mutedInside = false;
    static ScreenBlockHandlerProcPtr host = screenRec()->BlockHandler;
    screenRec()->BlockHandler = [](int n, pointer data, pointer timeout, pointer mask) {
        // Read from the global desktop, since a captureless lambda cannot reach the fixture's
        // pointer.
        mutedInside = ravixCloneDesktop.hooksMuted;
        host(n, data, timeout, mask);
    };
    const int calls = x15host::screenBlockHandlerCalls();
    x15host::runStep();
    EXPECT_TRUE(mutedInside);
    // The mute must end with the call, or drawing done after it would go unreported. The count
    // below shows that the host's own handler still ran, and once only.
    EXPECT_FALSE(desktop->hooksMuted);
    EXPECT_EQ(x15host::screenBlockHandlerCalls(), calls + 1);
}

TEST_F(ScreenHooks, CloseRestoresTheScreenAndClosesTheDongle) {
    emu::plug();
    start();
    // Without an open handle here, the check for null after the close would prove nothing.
    ASSERT_NE(dongle->handle, nullptr);
    static bool hostClosed = false;
    static CloseScreenProcPtr host = screenRec()->CloseScreen;
    screenRec()->CloseScreen = [](int i, ScreenPtr s) {
        hostClosed = true;
        return host(i, s);
    };
    // A copy made before the close, so the comparisons do not depend on the record outliving it.
    // It is taken after the lambda went in, so the lambda is what CloseScreen must hold again.
    const RavixCloneScreenRec saved = *screenRec();
    EXPECT_TRUE(screen()->CloseScreen(0, screen()));
    const ScreenRec& s = *screen();
    EXPECT_EQ(s.CloseScreen, saved.CloseScreen);
    EXPECT_EQ(s.CreateGC, saved.CreateGC);
    EXPECT_EQ(s.PaintWindowBackground, saved.PaintWindowBackground);
    EXPECT_EQ(s.PaintWindowBorder, saved.PaintWindowBorder);
    EXPECT_EQ(s.CopyWindow, saved.CopyWindow);
    EXPECT_EQ(s.ClearToBackground, saved.ClearToBackground);
    EXPECT_EQ(s.RestoreAreas, saved.RestoreAreas);
    EXPECT_EQ(s.InstallColormap, saved.InstallColormap);
    EXPECT_EQ(s.StoreColors, saved.StoreColors);
    EXPECT_EQ(s.DisplayCursor, saved.DisplayCursor);
    EXPECT_EQ(s.BlockHandler, saved.BlockHandler);
    EXPECT_EQ(GetPictureScreenIfSet(screen())->Composite, ravixCloneComposite) << "goes with the screen";
    EXPECT_EQ(dongle->handle, nullptr);
    EXPECT_EQ(zv_devices, nullptr) << "the driver's records are gone";
    EXPECT_EQ(logged("\nKVQ: ravixCloneCloseScreen: zv_close done\n"), 1);
    EXPECT_TRUE(hostClosed);
}

TEST_F(ScreenHooks, CloseWithoutADongleFreesTheDriversRecordsAndSendsNothing) {
    start();  // no dongle plugged: the records exist, no handle is open
    // Makes sure there are records to free, so that the null after the close is the work of the
    // close.
    ASSERT_NE(zv_devices, nullptr);
    EXPECT_TRUE(screen()->CloseScreen(0, screen()));
    EXPECT_EQ(dongle->handle, nullptr);
    EXPECT_EQ(zv_devices, nullptr) << "the driver's records are gone";
    EXPECT_EQ(logged("\nKVQ: ravixCloneCloseScreen: zv_close done\n"), 1);
}

}  // namespace
