// SPDX-License-Identifier: MIT
// Mode choice from the screen's size and depth, the centring of a picture
// that has no mode of its own size, the rectangle test, and the rectangles
// the region and cursor updates send, and the kernel-device operations.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "dongle/RavixDongle.h"
#include "dongle/ravix_geometry.h"
#include "x15host/log.h"

namespace {

// Checks pure calculations against tables of expected numbers, then runs the kernel-device calls
// on a real file descriptor. The mode tests pass a zeroed RavixDongle to RAVIX_GetModeID, which
// returns the mode index, or 255 for none, and leaves the picture size in srcWidth and srcHeight
// and the mode size in dstWidth and dstHeight. The offset helpers derive the centring from those
// four fields. The kernel-device test is one sequence on a single dongle, so its steps depend on
// their order.
struct Row {
    int width, height;
    int index[4];  // 8, 16, 24, 32 bits per pixel
};

const Row kExactSizes[] = {
    {320, 240, {32, 33, 34, 35}},   {640, 480, {0, 2, 4, 6}},      {800, 600, {8, 10, 12, 14}},
    {800, 480, {36, 37, 38, 39}},   {1024, 768, {16, 18, 20, 22}}, {1152, 864, {40, 41, 42, 43}},
    {1280, 768, {52, 53, 54, 55}},  {1280, 800, {48, 49, 50, 51}}, {1280, 960, {56, 57, 58, 59}},
    {1280, 1024, {24, 26, 27, 28}}, {1360, 768, {60, 61, 62, 63}}, {1366, 768, {60, 61, 62, 63}},
    {1400, 1050, {68, 69, 70, 71}}, {1440, 900, {72, 73, 74, 75}}, {1600, 1200, {76, 77, 78, 79}},
    {1680, 1050, {80, 81, 82, 83}},
};

// Integer division drops the half pixel towards zero: a picture 1 wide in a 320 mode gets 319 / 2
// = 159. The result is negative when the picture is larger than the mode.
int offsetX(const RavixDongle& d) { return (d.dstWidth - d.srcWidth) / 2; }
int offsetY(const RavixDongle& d) { return (d.dstHeight - d.srcHeight) / 2; }

TEST(ModeChoice, EveryExactSizeAndDepthRunsInItsOwnMode) {
    for (const Row& row : kExactSizes)
        for (int depth = 0; depth < 4; ++depth) {
            // A zeroed record for each call, so the sizes checked below can only come from this
            // call and not from the row before.
            RavixDongle d{};
            EXPECT_EQ(RAVIX_GetModeID(&d, row.width, row.height, depth), row.index[depth])
                << row.width << "x" << row.height << " depth index " << depth;
            EXPECT_EQ(d.srcWidth, row.width);
            EXPECT_EQ(d.srcHeight, row.height);
            EXPECT_EQ(d.dstWidth, row.width);
            EXPECT_EQ(d.dstHeight, row.height);
        }
}

// The width alone picks the fallback: 320 columns still fit the 320 mode, 321 go to 640, 641 to
// 800, 801 to 1024 and 1025 to 1280. Height is not considered, so 1024 x 1000 gets the 768-line
// mode and an offset of (768 - 1000) / 2 = -116.
TEST(ModeChoice, OtherSizesFallBackByWidthAndAreCentred) {
    struct Case {
        int width, height, depth;
        int index, dstWidth, dstHeight, offsetX, offsetY;
    } cases[] = {
        {1280, 720, 3, 28, 1280, 1024, 0, 152},
        {700, 400, 1, 10, 800, 600, 50, 100},
        {1, 1, 0, 32, 320, 240, 159, 119},
        {320, 200, 3, 35, 320, 240, 0, 20},
        {321, 240, 2, 4, 640, 480, 159, 120},
        {641, 480, 3, 14, 800, 600, 79, 60},
        {801, 600, 0, 16, 1024, 768, 111, 84},
        {1024, 1000, 3, 22, 1024, 768, 0, -116},  // hangs over the top and bottom
        {1025, 768, 1, 26, 1280, 1024, 127, 128},
        {1280, 600, 3, 28, 1280, 1024, 0, 212},
    };
    for (const Case& c : cases) {
        RavixDongle d{};
        EXPECT_EQ(RAVIX_GetModeID(&d, c.width, c.height, c.depth), c.index) << c.width << "x" << c.height;
        EXPECT_EQ(d.dstWidth, c.dstWidth) << c.width << "x" << c.height;
        EXPECT_EQ(d.dstHeight, c.dstHeight) << c.width << "x" << c.height;
        EXPECT_EQ(offsetX(d), c.offsetX) << c.width << "x" << c.height;
        EXPECT_EQ(offsetY(d), c.offsetY) << c.width << "x" << c.height;
    }
}

// The source size is stored even when no mode is found, but the destination size is left alone. A
// caller must therefore test for 255 before using dstWidth and dstHeight, which here still
// describe the earlier 1024 x 768 mode.
TEST(ModeChoice, WiderThanTheFallbacksHasNoModeAndKeepsThePreviousModeSize) {
    RavixDongle d{};
    ASSERT_EQ(RAVIX_GetModeID(&d, 1024, 768, 3), 22);
    EXPECT_EQ(RAVIX_GetModeID(&d, 1920, 1080, 3), 255);
    // One column more than the widest fallback, 1280. Wider screens such as 1440 x 900 get a mode
    // only through an exact match.
    EXPECT_EQ(RAVIX_GetModeID(&d, 1281, 1024, 0), 255);
    EXPECT_EQ(d.srcWidth, 1281);
    EXPECT_EQ(d.dstWidth, 1024);
    EXPECT_EQ(d.dstHeight, 768);
}

// dstWidth is reported as 1366 although the mode index is that of 1360. With 1360 the offset would
// be (1360 - 1366) / 2 = -3 and the picture would start left of the frame.
TEST(ModeChoice, ScreenOf1366ColumnsRunsThe1360ModeWithoutOffset) {
    RavixDongle d{};
    EXPECT_EQ(RAVIX_GetModeID(&d, 1366, 768, 3), 63);
    EXPECT_EQ(d.dstWidth, 1366);
    EXPECT_EQ(offsetX(d), 0);
}

// Both ways to a mode must reject the depth: 1024 x 768 would match exactly, 700 x 400 would fall
// back. The values -1 and 4 lie just outside the valid 0 to 3.
TEST(ModeChoice, DepthWithoutAColumnHasNoMode) {
    for (int depth : {-1, 4, 7}) {
        RavixDongle d{};
        EXPECT_EQ(RAVIX_GetModeID(&d, 1024, 768, depth), 255) << depth;
        EXPECT_EQ(RAVIX_GetModeID(&d, 700, 400, depth), 255) << depth;
    }
}

TEST(CheckIntersection, OverlapOnEitherAxisIsEnough) {
    struct Case {
        int a[4], b[4];  // x1, x2, y1, y2
        bool overlap;
    } cases[] = {
        {{0, 10, 0, 10}, {5, 15, 100, 110}, true},  // x ranges overlap, y ranges do not
        {{0, 10, 0, 10}, {100, 110, 5, 15}, true},  // y ranges overlap
        {{0, 10, 0, 10}, {20, 30, 100, 110}, false}, {{0, 10, 0, 10}, {10, 20, 20, 30}, true},  // touching edges count
        {{0, 10, 0, 10}, {11, 20, 20, 30}, false},   {{-10, -2, 0, 4}, {-4, 6, 50, 60}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Check_Intersection(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]) != 0, c.overlap)
            << c.a[0] << ".." << c.a[1] << " / " << c.b[0] << ".." << c.b[1];
}

using ravix::Verdict;

TEST(RegionFit, WidensToEvenSizesOfAtLeast28ColumnsInsideThePicture) {
    struct Case {
        int x1, x2, y1, y2;
        bool exact;
        Verdict verdict;
        int x, y, w, h;
    } cases[] = {
        {5, 6, 10, 11, false, Verdict::Send, 5, 10, 28, 2},
        {1020, 1024, 100, 104, false, Verdict::Send, 996, 100, 28, 4},
        {0, 3, 765, 768, false, Verdict::Send, 0, 764, 28, 4},
        {0, 1024, 0, 768, false, Verdict::Send, 0, 0, 1024, 768},
        {100, 131, 7, 8, false, Verdict::Send, 100, 7, 32, 2},
        {5, 6, 10, 11, true, Verdict::Send, 5, 10, 1, 1},          // exact: sent as given
        {5, 5, 10, 20, false, Verdict::Nothing, 5, 10, 0, 10},     // no width
        {5, 50, 10, 10, false, Verdict::Nothing, 5, 10, 45, 0},    // no height
        {-5, 10, 0, 10, false, Verdict::Illegal, -5, 0, 28, 10},   // negative left edge
        {0, 10, -3, 10, false, Verdict::Illegal, 0, -3, 28, 14},   // negative top edge
        {0, 2000, 0, 10, true, Verdict::Illegal, 0, 0, 2000, 10},  // wider than the dongle takes
    };
    for (const Case& c : cases) {
        const ravix::SendRect r = ravix::fitRegion(c.x1, c.x2, c.y1, c.y2, c.exact, 1024, 768);
        EXPECT_EQ(r.verdict, c.verdict) << c.x1 << "," << c.y1;
        if (r.verdict == Verdict::Nothing) continue;
        EXPECT_EQ(r.x, c.x) << c.x1 << "," << c.y1;
        EXPECT_EQ(r.y, c.y) << c.x1 << "," << c.y1;
        EXPECT_EQ(r.w, c.w) << c.x1 << "," << c.y1;
        EXPECT_EQ(r.h, c.h) << c.x1 << "," << c.y1;
    }
}

// Unlike a region, a cursor rectangle without width or height is illegal and not merely nothing to
// send. The right bound is exclusive: 1024 still fits a 1024-column picture, 1025 does not.
TEST(CursorFit, PastTheRightEdgeIsQuietAndOutOfLimitsIsIllegal) {
    EXPECT_EQ(ravix::fitCursor(1000, 1025, 0, 20, 1024).verdict, Verdict::Nothing);
    EXPECT_EQ(ravix::fitCursor(996, 1024, 0, 20, 1024).verdict, Verdict::Send);
    EXPECT_EQ(ravix::fitCursor(10, 10, 0, 20, 1024).verdict, Verdict::Illegal);
    EXPECT_EQ(ravix::fitCursor(10, 38, 5, 5, 1024).verdict, Verdict::Illegal);
    EXPECT_EQ(ravix::fitCursor(0, 28, 0, 1201, 1024).verdict, Verdict::Illegal);
}

}  // namespace

namespace {

// The kernel-device operations on a descriptor that is no dongle device: a
// pipe, which refuses the dongle's control call.
TEST(KernelDevice, ModeChangeAndBlankReportTheControlCallsOutcome) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    x15host::clearLog();
    RavixDongle d{};
    d.kernelFd = fds[0];
    // Mode 22 is 1024 x 768 at depth index 3, which makes the first call below a request for the
    // current mode.
    d.modeIndex = 22;
    Zorvek_SetMode(&d, 1024, 768, 3);  // the mode in use: nothing to do
    EXPECT_TRUE(x15host::logLines().empty());
    Zorvek_SetMode(&d, 800, 600, 3);
    // The new index is stored even though the control call failed, so modeIndex tells what was
    // last asked for, not what the device shows.
    EXPECT_EQ(d.modeIndex, 14);
    EXPECT_EQ(x15host::logCount("Zorvek_SetMode: ravix dongle set mode failed\n"), 1);
    Zorvek_Blank(&d);
    EXPECT_EQ(x15host::logCount("Zorvek_Blank: ravix dongle blank failed\n"), 1);

    // Having no mode for the size gives up the device: the descriptor is closed and kernelFd
    // becomes -1, which the steps after this rely on.
    Zorvek_SetMode(&d, 1920, 1080, 3);
    EXPECT_EQ(x15host::logCount("Zorvek_SetMode: found no proper mode\n"), 1);
    EXPECT_EQ(d.kernelFd, -1);
    EXPECT_EQ(fcntl(fds[0], F_GETFD), -1);  // closed

    x15host::clearLog();
    // With no descriptor the index is still updated, but no control call is reported as failed,
    // neither here nor by the blank.
    Zorvek_SetMode(&d, 640, 480, 3);
    EXPECT_EQ(d.modeIndex, 6);
    Zorvek_Blank(&d);
    EXPECT_TRUE(x15host::logLines().empty());
    // Only the write end is left to close; Zorvek_SetMode has already closed the read end.
    close(fds[1]);
}

}  // namespace
