// SPDX-License-Identifier: MIT
// The cursor: the X cursor's bitmaps turned into pixels and a mask, sprite
// moves from the block handler, and the cursor picture on the dongle.
#include <cstring>

#include "tests/desktop/MirrorFixture.h"

namespace {

// What the server's defineCursor was handed, copied.
struct Defined {
    int calls = 0;
    int width = 0, height = 0, hotX = 0, hotY = 0;
    std::vector<uint8_t> pixels, mask;
};
// Global because the defineCursor slot is a plain function pointer and cannot carry a test's
// state. recordDefinitions clears it, so one test's calls do not count in the next.
Defined defined;

void recordDefine(VNCServerST*, int w, int h, int hotX, int hotY, const void* pixels, const uint8_t* mask) {
    // Whole bytes, rounded down: 24 bits give 3, and 4 bits give 0, which leaves the pixel copy
    // empty. The format is read at call time, since a test changes it between calls.
    const size_t bytesPerPixel = size_t(ravixCloneDesktop.frame.format->bitsPerPixel / 8);
    defined.calls++;
    defined.width = w;
    defined.height = h;
    defined.hotX = hotX;
    defined.hotY = hotY;
    const auto* p = static_cast<const uint8_t*>(pixels);
    defined.pixels.assign(p, p + size_t(w) * h * bytesPerPixel);
    defined.mask.assign(mask, mask + size_t(h) * ((w + 7) / 8));
}

// Red, green and blue at 16 bits each. The fixture passes red as the foreground and blue as the
// background, so a set source bit must come out red.
const uint16_t kRed[3] = {0xFFFF, 0, 0};
const uint16_t kBlue[3] = {0, 0, 0xFFFF};

class CursorImage : public Mirror {
protected:
    void TearDown() override {
        // The cursors are host objects, so they are freed before Mirror::TearDown closes the host.
        for (CursorPtr c : cursors) x15host::freeCursor(c);
        Mirror::TearDown();
    }

    // A cursor whose every row has the same source and mask bytes.
    CursorPtr cursor(int w, int h, std::vector<uint8_t> sourceRow, std::vector<uint8_t> maskRow, int hotX = 0,
                     int hotY = 0) {
        // Bitmap rows are padded to 32 bits: widths 2 and 16 both give 4 bytes, width 0 gives 0.
        // The resizes fill short rows with zero bytes, so a test lists just the leading ones.
        const size_t stride = size_t((w + 31) / 32) * 4;
        sourceRow.resize(stride);
        maskRow.resize(stride);
        std::vector<uint8_t> source, mask;
        for (int y = 0; y < h; ++y) {
            source.insert(source.end(), sourceRow.begin(), sourceRow.end());
            mask.insert(mask.end(), maskRow.begin(), maskRow.end());
        }
        // The host copies at most the bitmap's size: a spare byte keeps an
        // empty cursor's bitmaps from being empty vectors.
        source.push_back(0);
        mask.push_back(0);
        CursorPtr c = x15host::createCursor(w, h, hotX, hotY, source, mask, kRed, kBlue);
        cursors.push_back(c);
        return c;
    }

    // Call this after start: buildMirror resets the whole desktop object and would drop the
    // recorder.
    void recordDefinitions() {
        defined = Defined{};
        desktop->server.defineCursor = recordDefine;
    }

    // Valid for 32-bit pixels, as i counts pixels and not bytes. memcpy avoids an unaligned read
    // from the byte vector.
    uint32_t definedPixel(size_t i) const {
        uint32_t p = 0;
        std::memcpy(&p, &defined.pixels[i * 4], 4);
        return p;
    }

    std::vector<CursorPtr> cursors;
};

TEST_F(CursorImage, SixteenBySixteenBecomesPixelsAndAMostSignificantBitFirstMask) {
    start(mode(640, 480));
    recordDefinitions();
    // The host's bitmaps keep the leftmost pixel in the least significant bit. Mask bytes 0x01 and
    // 0x03 cover columns 0, 8 and 9, which become 0x80 and 0xC0 with the most significant bit
    // first.
    desktop->setCursorImage(desktop, cursor(16, 16, {0x01, 0x80}, {0x01, 0x03}, 3, 4));
    ASSERT_EQ(defined.calls, 1);
    EXPECT_EQ(defined.width, 16);
    EXPECT_EQ(defined.height, 16);
    EXPECT_EQ(defined.hotX, 3);
    EXPECT_EQ(defined.hotY, 4);
    ASSERT_EQ(defined.pixels.size(), 1024u);
    const uint32_t red = x15host::pixelFor(0xFFFF, 0, 0), blue = x15host::pixelFor(0, 0, 0xFFFF);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Column 15 is red although the mask hides it: the colour follows the source bit
            // alone.
            const bool fore = x == 0 || x == 15;  // bit 0 of byte 0 and bit 7 of byte 1
            ASSERT_EQ(definedPixel(size_t(y) * 16 + x), fore ? red : blue) << x << "," << y;
        }
    ASSERT_EQ(defined.mask.size(), 32u);
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(defined.mask[size_t(y) * 2], 0x80);
        EXPECT_EQ(defined.mask[size_t(y) * 2 + 1], 0xC0);
    }
    // Colours taken to find the two pixel values must have been given back by now.
    EXPECT_EQ(x15host::fakeColorsHeld(), 0);
}

TEST_F(CursorImage, OtherDepthsAndEmptyCursorsDoNotCrash) {
    start(mode(640, 480));
    recordDefinitions();
    // 24 bits per pixel: three bytes in the frame's byte order.
    desktop->frame.embeddedFormat.bitsPerPixel = 24;
    desktop->setCursorImage(desktop, cursor(2, 1, {0x01}, {0x03}));
    const uint32_t red = x15host::pixelFor(0xFFFF, 0, 0), blue = x15host::pixelFor(0, 0, 0xFFFF);
    EXPECT_EQ(defined.pixels, (std::vector<uint8_t>{uint8_t(red), uint8_t(red >> 8), uint8_t(red >> 16), uint8_t(blue),
                                                    uint8_t(blue >> 8), uint8_t(blue >> 16)}));
    // Less than a byte per pixel: no pixels, the mask still.
    desktop->frame.embeddedFormat.bitsPerPixel = 4;
    desktop->setCursorImage(desktop, cursor(8, 2, {0xFF}, {0x01}));
    EXPECT_TRUE(defined.pixels.empty());
    EXPECT_EQ(defined.mask, (std::vector<uint8_t>{0x80, 0x80}));
    desktop->frame.embeddedFormat.bitsPerPixel = 32;
    desktop->setCursorImage(desktop, cursor(0, 0, {}, {}));
    EXPECT_EQ(defined.width, 0);
    desktop->setCursorImage(desktop, nullptr);
    EXPECT_EQ(defined.calls, 4);
    EXPECT_EQ(defined.width, 0);
    EXPECT_EQ(defined.height, 0);
}

TEST_F(CursorImage, IsDrawnIntoTheDonglesPictureAtTheSprite) {
    startPainted(mode(640, 480));
    x15host::moveSprite(100, 100);
    desktop->trackCursor(desktop);
    EXPECT_EQ(desktop->cursorX, 100);
    // The hot spot (0, 0) puts the cursor's top-left pixel on the sprite. Column 0 is red, column
    // 1 is masked in but has no source bit, so blue, and column 2 lies outside the mask and shows
    // the screen.
    desktop->setCursorImage(desktop, cursor(16, 16, {0x01}, {0x03}));
    const emu::Image picture = device.frame();
    EXPECT_EQ(picture.at(100, 100), (emu::Rgb{255, 0, 0}));
    EXPECT_EQ(picture.at(101, 115), (emu::Rgb{0, 0, 255}));
    EXPECT_EQ(picture.at(102, 100), colour(pattern(102, 100)));
    EXPECT_EQ(logged("KVQ: scrX: "), 1);

    // A hidden cursor: the picture under it comes back, no cursor is drawn.
    forget();
    desktop->setCursorImage(desktop, nullptr);
    EXPECT_EQ(device.frame().at(100, 100), colour(pattern(100, 100)));
    EXPECT_EQ(logged("KVQ: scrX: "), 0);
}

TEST_F(CursorImage, StillSpriteIsNotReported) {
    start(mode(640, 480));
    desktop->setCursorImage(desktop, cursor(16, 16, {0x01}, {0x03}));
    x15host::moveSprite(200, 150);
    desktop->trackCursor(desktop);
    // Drops the traffic of the real move, so what the next two calls send or log at an unchanged
    // position would show up alone.
    forget();
    desktop->trackCursor(desktop);
    desktop->trackCursor(desktop);
    EXPECT_TRUE(emu::transfers().empty());
    EXPECT_TRUE(x15host::logLines().empty());
    x15host::moveSprite(201, 150);
    desktop->trackCursor(desktop);
    EXPECT_EQ(desktop->cursorX, 201);
    EXPECT_FALSE(emu::transfers().empty());
}

// Calls the dongle's Zorvek_Update_Cursor directly with ready-made pictures. Boxes are given as
// x1, x2, y1, y2 with the ends excluded: 50, 66, 60, 64 is 16 columns by 4 lines.
class CursorUpdate : public Mirror {
protected:
    // A w x h picture of distinct 32-bit pixels.
    static std::vector<uint8_t> picture(int w, int h) {
        std::vector<uint8_t> bytes(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The shift and the inverted red byte keep the picture apart from the screen's own
                // pattern: at the top-left corner the green byte is 7 here and 0 on the screen.
                const uint32_t p = pattern(x + 7, y + 3) ^ 0x00FF0000;
                std::memcpy(&bytes[(size_t(y) * w + x) * 4], &p, 4);
            }
        return bytes;
    }

    // h may be less than the picture's height, to check just the lines that were sent. w must be
    // the full width, as it is also the row stride.
    void expectPictureAt(const std::vector<uint8_t>& bytes, int w, int h, int x0, int y0) const {
        const emu::Image shown = device.frame();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t p = 0;
                std::memcpy(&p, &bytes[(size_t(y) * w + x) * 4], 4);
                ASSERT_EQ(shown.at(x0 + x, y0 + y), colour(p)) << x << "," << y;
            }
    }
};

TEST_F(CursorUpdate, NarrowCursorIsSentAsWideAsItsLines) {
    start(mode(1024, 768));
    const std::vector<uint8_t> bytes = picture(16, 4);
    dongle->Zorvek_Update_Cursor(dongle, const_cast<uint8_t*>(bytes.data()), 50, 66, 60, 64);
    EXPECT_EQ(sentBlocks(), std::vector<SentBlock>{block(50, 60, 16, 4)});
    expectPictureAt(bytes, 16, 4, 50, 60);
    EXPECT_EQ(logged("KVQ: scrX: 50, scrY: 60, xmin: 50, ymin: 60\n"), 1);
}

TEST_F(CursorUpdate, CursorBeyondTheStagingAreaGoesOutInBandsOfWholeLines) {
    start(mode(1024, 768));
    const std::vector<uint8_t> bytes = picture(1000, 30);  // 120,000 bytes
    dongle->Zorvek_Update_Cursor(dongle, const_cast<uint8_t*>(bytes.data()), 10, 1010, 20, 50);
    EXPECT_EQ(sentBlocks(), (std::vector<SentBlock>{block(10, 20, 1000, 16), block(10, 36, 1000, 14)}));
    expectPictureAt(bytes, 1000, 30, 10, 20);
    EXPECT_EQ(logged("KVQ: scrX: "), 1);
}

TEST_F(CursorUpdate, IsShiftedByTheCentringOffset) {
    start(mode(700, 400));  // in the 800 x 600 mode, offset (50, 100)
    const std::vector<uint8_t> bytes = picture(28, 2);
    dongle->Zorvek_Update_Cursor(dongle, const_cast<uint8_t*>(bytes.data()), 0, 28, 0, 2);
    // (800 - 700) / 2 = 50 and (600 - 400) / 2 = 100. The log gives the shifted position first,
    // then the caller's own.
    EXPECT_EQ(sentBlocks(), std::vector<SentBlock>{block(50, 100, 28, 2)});
    EXPECT_EQ(logged("KVQ: scrX: 50, scrY: 100, xmin: 0, ymin: 0\n"), 1);
}

TEST_F(CursorUpdate, OutsideThePictureOrLimitsSendsNothing) {
    start(mode(1024, 768));
    const std::vector<uint8_t> bytes = picture(28, 2);
    // Columns 1000 to 1027 cross the right edge at 1024. The whole update is dropped without a log
    // line, while an empty box (x1 equal to x2) is logged as illegal.
    dongle->Zorvek_Update_Cursor(dongle, const_cast<uint8_t*>(bytes.data()), 1000, 1028, 0, 2);
    EXPECT_TRUE(x15host::logLines().empty());
    dongle->Zorvek_Update_Cursor(dongle, const_cast<uint8_t*>(bytes.data()), 10, 10, 0, 2);
    EXPECT_EQ(logged("KVQ: illegal refresh region\n"), 1);
    EXPECT_TRUE(emu::transfers().empty());
}

// On a desktop larger than the mode the dongle shows the mode's part: a
// cursor below it is not written into the memory behind the frame (the
// overlay buffers), and one across its bottom edge shows its lines above.
TEST_F(CursorUpdate, CursorBelowTheModeStaysOffTheFrame) {
    start(virtualDesktop(1024, 768, 1280, 1024));
    const std::vector<uint8_t> bytes = picture(28, 16);
    dongle->Zorvek_Update_Cursor(dongle, const_cast<uint8_t*>(bytes.data()), 100, 128, 900, 916);
    EXPECT_TRUE(sentBlocks().empty());
    dongle->Zorvek_Update_Cursor(dongle, const_cast<uint8_t*>(bytes.data()), 100, 128, 760, 776);
    // 768 - 760 = 8 of the 16 lines lie inside the mode, and the block is cut to them.
    EXPECT_EQ(sentBlocks(), std::vector<SentBlock>{block(100, 760, 28, 8)});
    expectPictureAt(bytes, 28, 8, 100, 760);
}

TEST_F(CursorUpdate, FailedTransferGivesTheDongleUp) {
    start(mode(1024, 768));
    emu::Fault fault;
    fault.action = emu::FaultAction::Unplug;
    fault.endpoint = 2;
    // Scheduled after start, so the start-up traffic cannot use up the fault and the cursor's own
    // transfer meets it.
    emu::schedule(device, fault);
    const std::vector<uint8_t> bytes = picture(28, 2);
    dongle->Zorvek_Update_Cursor(dongle, const_cast<uint8_t*>(bytes.data()), 0, 28, 0, 2);
    EXPECT_EQ(logged("KVQ: Zorvek_Update_Cursor: ioctl failed\n"), 1);
    EXPECT_EQ(logged("Zorvek_Update_Cursor: driver becomes not available now\n"), 1);
    EXPECT_EQ(dongle->unavailable, 1);
    EXPECT_FALSE(handleOpen());
}

}  // namespace
