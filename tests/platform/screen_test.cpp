// SPDX-License-Identifier: MIT
// Screens at each depth: pixmap formats, visual, root window, XFree86 screen
// record, GetImage in ZPixmap, colour allocation and the colormap resource.
#include <cstdio>
#include <fstream>

#include "host_fixture.h"

namespace {

// Checks the screens the host builds: at depths 8, 16 and 24, and for several sizes, modes and
// screen counts. ScreenDepthTest starts a host for each row of kDepths and takes the expected
// pixel size and channel masks from that row. ScreenTest covers sizing, mode switches, closing and
// saving a picture. Results are read both from the server's own structures (screenInfo,
// WindowTable, xf86Screens) and through x15host, so the two views have to agree. A test that goes
// through several configurations closes the host before setting the next.
struct DepthCase {
    int depth;
    int bitsPerPixel;
    unsigned long red, green, blue;
};
const DepthCase kDepths[] = {
    {8, 8, 0xE0, 0x1C, 0x03},
    {16, 16, 0xF800, 0x07E0, 0x001F},
    {24, 32, 0xFF0000, 0x00FF00, 0x0000FF},
};

// GoogleTest finds this overload by argument type and uses it to print the parameter; otherwise a
// failure would show the struct's raw bytes.
void PrintTo(const DepthCase& d, std::ostream* os) { *os << "depth " << d.depth; }

class ScreenDepthTest : public HostTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(ScreenDepthTest, BuildsFormatVisualRootAndXf86Records) {
    const DepthCase& d = GetParam();
    start(depthConfig(d.depth));
    ScreenPtr s = x15host::screen();
    EXPECT_EQ(screenInfo.numScreens, 1);
    EXPECT_EQ(screenInfo.imageByteOrder, LSBFirst);
    EXPECT_EQ(s->rootDepth, d.depth);
    int bpp = 0;
    // Stops at the first format of this depth; with no match bpp stays 0 and the check below
    // fails.
    for (int i = 0; i < screenInfo.numPixmapFormats && !bpp; ++i)
        if (screenInfo.formats[i].depth == d.depth) bpp = screenInfo.formats[i].bitsPerPixel;
    EXPECT_EQ(bpp, d.bitsPerPixel);

    ASSERT_EQ(s->numVisuals, 1);
    EXPECT_EQ(s->visuals[0].vid, s->rootVisual);
    EXPECT_EQ(s->visuals[0].c_class, TrueColor);
    EXPECT_EQ(s->visuals[0].redMask, d.red);
    EXPECT_EQ(s->visuals[0].greenMask, d.green);
    EXPECT_EQ(s->visuals[0].blueMask, d.blue);

    WindowPtr root = WindowTable[0];
    ASSERT_EQ(root, x15host::rootWindow());
    EXPECT_EQ(root->drawable.pScreen, s);
    EXPECT_EQ(root->drawable.bitsPerPixel, d.bitsPerPixel);
    const BoxRec full = {0, 0, 1024, 768};
    // Nothing covers or clips the root window, so both regions are one rectangle as large as the
    // screen.
    for (const RegionRec* r : {&root->clipList, &root->borderClip}) {
        EXPECT_EQ(REGION_NUM_RECTS(r), 1);
        EXPECT_EQ(r->extents.x2, full.x2);
        EXPECT_EQ(r->extents.y2, full.y2);
    }
    ScrnInfoPtr scrn = xf86Screens[0];
    ASSERT_NE(scrn, nullptr);
    EXPECT_EQ(scrn->pScreen, s);
    EXPECT_EQ(scrn->currentMode->HDisplay, 1024);
    EXPECT_EQ(scrn->currentMode->VDisplay, 768);
    // The display record keeps the configured virtual size, 0 here, although the screen itself is
    // 1024 x 768.
    EXPECT_EQ(scrn->display->virtualX, 0);
    EXPECT_EQ(scrn->display->virtualY, 0);
}

// Pixels written as 0x..ABCDEF at depth 24 read back in LSBFirst order; rows
// of an image are padded to 32 bits; a plane mask clears the other bits.
TEST_P(ScreenDepthTest, GetImageReadsZPixmapRows) {
    const DepthCase& d = GetParam();
    start(depthConfig(d.depth));
    const int bytes = d.bitsPerPixel / 8;
    const uint32_t depthMask = d.depth == 24 ? 0xFFFFFF : (1u << d.depth) - 1;
    // Grows by one step per column and seven per row, so the six pixels written all differ, even
    // at depth 8. For (20, 10) the sum is 0x010682FD, which the mask cuts to 0x0682FD, 0x82FD or
    // 0xFD.
    auto value = [&](int x, int y) { return (0x00ABCDEFu + 0x010203u * (x + 7 * y)) & depthMask; };
    for (int y = 10; y < 12; ++y)
        for (int x = 20; x < 23; ++x) x15host::writePixel(x, y, value(x, y));
    // The low byte of a pixel comes first in memory.
    EXPECT_EQ(x15host::framebuffer()[10 * x15host::framebufferStride() + 20 * bytes], value(20, 10) & 0xFF);

    // Three pixels take 24, 48 or 96 bits, which round up to rows of 4, 8 or 12 bytes.
    const int rowBytes = (3 * d.bitsPerPixel + 31) / 32 * 4;
    // The 0x55 filler makes a byte that GetImage left unwritten show up as a wrong value instead
    // of passing for zero.
    std::vector<uint8_t> image(static_cast<size_t>(rowBytes) * 2, 0x55);
    ScreenPtr s = x15host::screen();
    s->GetImage(&WindowTable[0]->drawable, 20, 10, 3, 2, ZPixmap, ~0ul, reinterpret_cast<char*>(image.data()));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uint32_t got = 0;
            // At depth 24 this takes in the fourth, unused byte of each pixel too, so that byte
            // has to read as 0.
            for (int b = 0; b < bytes; ++b) got |= uint32_t(image[y * rowBytes + x * bytes + b]) << (8 * b);
            EXPECT_EQ(got, value(20 + x, 10 + y)) << x << "," << y;
        }

    std::vector<uint8_t> masked(static_cast<size_t>(bytes), 0);
    s->GetImage(&WindowTable[0]->drawable, 20, 10, 1, 1, ZPixmap, 0x0F, reinterpret_cast<char*>(masked.data()));
    // The low byte 0xFD comes back as 0x0D at each depth.
    EXPECT_EQ(masked[0], value(20, 10) & 0x0F);
}

// A colour is rounded to the nearest the visual shows; every allocation is
// given back by FakeFreeColor.
TEST_P(ScreenDepthTest, FakeAllocColorGivesTheVisualsPixel) {
    const DepthCase& d = GetParam();
    start(depthConfig(d.depth));
    ColormapPtr cmap = static_cast<ColormapPtr>(LookupIDByType(x15host::screen()->defColormap, RT_COLORMAP));
    ASSERT_EQ(cmap, x15host::defaultColormap());
    EXPECT_EQ(LookupIDByType(x15host::screen()->defColormap, RT_COLORMAP + 1), nullptr);

    struct ColorCase {
        CARD16 r, g, b;
        unsigned long pixel;
    };
    const std::vector<ColorCase> cases = {
        {0, 0, 0, 0},
        {0xFFFF, 0xFFFF, 0xFFFF, d.red | d.green | d.blue},
        {0xFFFF, 0, 0, d.red},
        {0, 0xFFFF, 0, d.green},
        {0, 0, 0xFFFF, d.blue},
        // Mid grey: the nearest value of each channel.
        {0x8000, 0x8000, 0x8000,
         d.depth == 8    ? 0x92ul
         : d.depth == 16 ? 0x8410ul
                         : 0x808080ul},
    };
    for (const ColorCase& c : cases) {
        xColorItem item{};
        item.red = c.r;
        item.green = c.g;
        item.blue = c.b;
        FakeAllocColor(cmap, &item);
        EXPECT_EQ(item.pixel, c.pixel) << std::hex << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(x15host::pixelFor(c.r, c.g, c.b), c.pixel);
        FakeFreeColor(cmap, item.pixel);
    }
    EXPECT_EQ(x15host::fakeColorsHeld(), 0);

    XID installed[4] = {};
    ASSERT_EQ(x15host::screen()->ListInstalledColormaps(x15host::screen(), installed), 1);
    EXPECT_EQ(installed[0], cmap->mid);
}

// The generated suffix may hold only letters, digits and underscores, hence "depth8" without a
// space.
INSTANTIATE_TEST_SUITE_P(Depths, ScreenDepthTest, ::testing::ValuesIn(kDepths),
                         [](const auto& info) { return "depth" + std::to_string(info.param.depth); });

class ScreenTest : public HostTest {};

// The screen is the configured virtual size, grown to the mode where smaller.
TEST_F(ScreenTest, ScreenSizeFollowsVirtualSizeAndMode) {
    struct Case {
        int modeW, modeH, virtW, virtH, screenW, screenH;
    };
    // Width and height grow independently: in the last case 800 is raised to the mode's 1024,
    // while the height of 1024 stays above the mode's 768.
    for (const Case& c : {Case{1024, 768, 0, 0, 1024, 768}, Case{1024, 768, 1280, 1024, 1280, 1024},
                          Case{1024, 768, 800, 1024, 1024, 1024}}) {
        x15host::Config cfg;
        cfg.modeWidth = c.modeW;
        cfg.modeHeight = c.modeH;
        cfg.virtualX = c.virtW;
        cfg.virtualY = c.virtH;
        start(cfg);
        EXPECT_EQ(x15host::screen()->width, c.screenW);
        EXPECT_EQ(x15host::screen()->height, c.screenH);
        EXPECT_EQ(xf86Screens[0]->display->virtualX, c.virtW);
        EXPECT_EQ(xf86Screens[0]->currentMode->HDisplay, c.modeW);
        // Unlike the display record's field of the same name, this one holds the resulting size:
        // 1024 against 800 in the last case.
        EXPECT_EQ(xf86Screens[0]->virtualX, c.screenW);
        // Each round needs a closed host to configure. After the last round TearDown closes once
        // more, so the tests rely on a second close doing no harm.
        x15host::close();
    }
}

TEST_F(ScreenTest, ModeSwitchResizesScreenRootAndFramebuffer) {
    x15host::Config c;
    c.virtualX = 1024;
    c.virtualY = 768;
    start(c);
    // A marker inside both later sizes, to show that the contents survive each switch.
    x15host::writePixel(10, 10, 0x112233);
    const unsigned long serial = WindowTable[0]->drawable.serialNumber;
    // Shrinks first, then grows beyond the original size.
    for (auto size : {std::pair<int, int>{800, 600}, {1280, 1024}}) {
        ASSERT_TRUE(x15host::switchMode(size.first, size.second));
        EXPECT_EQ(x15host::screen()->width, size.first);
        EXPECT_EQ(x15host::screen()->height, size.second);
        EXPECT_EQ(xf86Screens[0]->currentMode->HDisplay, size.first);
        EXPECT_EQ(xf86Screens[0]->currentMode->VDisplay, size.second);
        EXPECT_EQ(xf86Screens[0]->display->virtualX, 1024) << "the configuration stays";
        EXPECT_EQ(WindowTable[0]->clipList.extents.x2, size.first);
        EXPECT_EQ(WindowTable[0]->borderClip.extents.y2, size.second);
        // A GC validated against the old serial number is thereby known to be stale and gets
        // validated again.
        EXPECT_NE(WindowTable[0]->drawable.serialNumber, serial);
        EXPECT_EQ(x15host::readPixel(10, 10), 0x112233u);
        // The last pixel of the new size; at 1280 x 1024 it lies outside the area the screen had
        // before.
        x15host::writePixel(size.first - 1, size.second - 1, 0x445566);
        EXPECT_EQ(x15host::readPixel(size.first - 1, size.second - 1), 0x445566u);
    }
    EXPECT_FALSE(x15host::switchMode(0, 600));
    EXPECT_FALSE(x15host::switchMode(800, 600, 1));
}

TEST_F(ScreenTest, BuildsEveryConfiguredScreenAndRefusesOthers) {
    x15host::Config c;
    c.numScreens = 2;
    start(c);
    EXPECT_EQ(screenInfo.numScreens, 2);
    EXPECT_EQ(xf86NumScreens, 2);
    EXPECT_EQ(screenInfo.screens[1]->myNum, 1);
    EXPECT_EQ(WindowTable[1]->drawable.pScreen, screenInfo.screens[1]);
    x15host::close();
    EXPECT_EQ(screenInfo.numScreens, 0);

    for (int depth : {1, 15, 32}) {
        // Calls configure and start directly, because the fixture's start() asserts success.
        x15host::configure(depthConfig(depth));
        EXPECT_FALSE(x15host::start()) << depth;
    }
}

// Closing calls the screen's CloseScreen member, wrapped or not.
Bool (*wrappedClose)(int, ScreenPtr);
// A plain function pointer cannot carry state, so the counter and the saved member live outside
// the test.
int closeCalls;
Bool countingClose(int i, ScreenPtr s) {
    ++closeCalls;
    return wrappedClose(i, s);
}

TEST_F(ScreenTest, CloseCallsTheCloseScreenMember) {
    start();
    ScreenPtr s = x15host::screen();
    // Has to be read before the next line replaces it, since countingClose passes the call on
    // through it.
    wrappedClose = s->CloseScreen;
    s->CloseScreen = countingClose;
    closeCalls = 0;
    // Closed here rather than left to TearDown, so that the count can still be checked.
    x15host::close();
    EXPECT_EQ(closeCalls, 1);
}

TEST_F(ScreenTest, SavesTheFramebufferAsPng) {
    start();
    x15host::fillFramebuffer(0, 0, 10, 10, x15host::pixelFor(0xFFFF, 0, 0));
    const std::string path = ::testing::TempDir() + "x15host_screen.png";
    ASSERT_TRUE(x15host::savePng(path));
    std::ifstream f(path, std::ios::binary);
    // Just enough for the 8-byte signature, the chunk's 4-byte length and 4-byte type, and then
    // width at offset 16 and height at 20.
    std::vector<unsigned char> head(24);
    f.read(reinterpret_cast<char*>(head.data()), 24);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_TRUE(std::equal(signature, signature + 8, head.begin()));
    // IHDR width and height, big-endian.
    EXPECT_EQ((head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19]), 1024);
    // 768 is stored as 00 00 03 00, so only the third byte contributes: 3 << 8.
    EXPECT_EQ((head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23]), 768);
    std::remove(path.c_str());
    // A path that cannot be opened is reported through the result.
    EXPECT_FALSE(x15host::savePng("/nonexistent-dir/x.png"));
}

}  // namespace
