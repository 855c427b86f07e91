// SPDX-License-Identifier: MIT
// The update server: when processChanges grabs and rebuilds the rendered
// cursor, and where the rendered cursor goes.
#include "tests/pipeline/PipelineFixture.h"
#include "x15host/log.h"

namespace {

using ServerTest = PipelineTest;

TEST_F(ServerTest, NothingTrackedAndNothingStaleDoesNothing) {
    server().processChanges(&server());
    EXPECT_TRUE(grabs.empty());
    EXPECT_TRUE(calls.empty());
}

TEST_F(ServerTest, StaleCursorAtTheOriginWaits) {
    // Defining a shape marks the rendered cursor stale, but staleness alone does not start a
    // rebuild.
    defineCursor(16, 16);  // the pointer is still at (0, 0): no cursor is wanted
    server().processChanges(&server());
    EXPECT_TRUE(grabs.empty());
    // The flag has to survive, so that the rebuild still happens once the pointer has moved and a
    // cursor is wanted.
    EXPECT_TRUE(server().renderedCursorStale);
}

TEST_F(ServerTest, StaleWantedCursorIsRebuiltWithAnEmptyGrab) {
    defineCursor(16, 16);
    move(20, 20);
    server().processChanges(&server());
    ASSERT_EQ(grabs.size(), 1u);
    // The grab takes place although no area changed: it is recorded once, with a list of no
    // rectangles.
    EXPECT_TRUE(grabs[0].empty());
    EXPECT_TRUE(calls.empty());  // an empty grab sends nothing
    EXPECT_FALSE(server().renderedCursorStale);
    // The image is 16 x 16, but a rendered cursor is at least 28 wide, so it spans x 20 to 48 and
    // y 20 to 36.
    EXPECT_EQ(rendered().rectAt(&rendered(), server().renderedCursorOrigin.x, server().renderedCursorOrigin.y),
              (Rect{20, 20, 48, 36}));
    EXPECT_TRUE(server().tracker.isEmpty(&server().tracker));
}

TEST_F(ServerTest, RenderedCursorPlace) {
    struct Case {
        const char* name;
        int w, h, hotX, hotY, x, y;
        Rect place;  // of the rendered cursor on the frame
        Rect image;  // the cursor image's visible part on the frame
    };
    const Case cases[] = {
        {"narrow: 28 wide", 16, 8, 0, 0, 10, 10, {10, 10, 38, 18}, {10, 10, 26, 18}},
        {"odd: one more", 31, 8, 0, 0, 10, 10, {10, 10, 42, 18}, {10, 10, 41, 18}},
        {"wide and even: as it is", 40, 8, 0, 0, 10, 10, {10, 10, 50, 18}, {10, 10, 50, 18}},
        {"near the right edge: ends there", 16, 8, 0, 0, 44, 10, {36, 10, 64, 18}, {44, 10, 60, 18}},
        {"past the right edge", 16, 8, 0, 0, 56, 10, {36, 10, 64, 18}, {56, 10, 64, 18}},
        {"above and left of the frame", 16, 16, 8, 8, 2, 3, {0, 0, 28, 11}, {0, 0, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defineCursor(c.w, c.h, c.hotX, c.hotY);
        move(c.x, c.y);
        forget();
        update();
        EXPECT_EQ(rendered().rectAt(&rendered(), server().renderedCursorOrigin.x, server().renderedCursorOrigin.y),
                  c.place);
        ASSERT_FALSE(calls.empty());
        ASSERT_EQ(calls.back().kind, DongleCall::UpdateCursor);
        EXPECT_EQ(calls.back().rect, c.place);
        expectCursorPicture(calls.back(), c.image);
    }
}

TEST_F(ServerTest, ChangeAwayFromTheCursorLeavesTheRenderedCursor) {
    defineCursor(16, 16);
    move(20, 20);
    update();
    const Point origin = server().renderedCursorOrigin;
    // A copy of the bytes, since a rebuild could write into the same storage.
    const std::vector<uint8_t> before(rendered().data, rendered().data + rendered().dataLength(&rendered()));

    // A pixel under the rendered cursor changes in the frame copy only: a
    // rebuild would pick it up.
    reinterpret_cast<uint32_t*>(desktop.frame.data)[25 * kWidth + 40] = 0xDEADBEEF;
    // The tracked change does not meet the rendered cursor at (20, 20)-(48, 36). The pixel altered
    // above, (40, 25), does lie inside it, right of the 16-wide image, so a needless rebuild would
    // show up as different bytes.
    change(Rect{0, 40, 2, 42});
    forget();
    server().processChanges(&server());

    ASSERT_EQ(grabs.size(), 1u);
    EXPECT_EQ(grabs[0], (std::vector<Rect>{{0, 40, 2, 42}}));
    EXPECT_EQ(server().renderedCursorOrigin.x, origin.x);
    EXPECT_EQ(server().renderedCursorOrigin.y, origin.y);
    EXPECT_EQ(std::vector<uint8_t>(rendered().data, rendered().data + before.size()), before);
}

TEST_F(ServerTest, GrabbedAreaIsTheUnionOfTrackedChanges) {
    change(Rect{0, 0, 10, 10});
    change(Rect{5, 5, 15, 15});
    update();
    ASSERT_EQ(grabs.size(), 1u);
    // The grab receives the exact union in bands, without the two corners that neither change
    // touched.
    EXPECT_EQ(grabs[0], (std::vector<Rect>{{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}));
    // What is sent is a single call for the bounding rectangle, which takes in those two corners
    // as well.
    EXPECT_EQ(calls, (std::vector<DongleCall>{regionCall({0, 0, 15, 15})}));
    EXPECT_TRUE(server().tracker.isEmpty(&server().tracker));
}

TEST_F(ServerTest, CursorMovesAndWhetherItIsWanted) {
    // A move to the current position must not mark anything stale or pending.
    move(0, 0);  // where it already is
    EXPECT_FALSE(server().renderedCursorStale);
    EXPECT_FALSE(connection().eraseCursorPending);
    EXPECT_FALSE(needRenderedCursor(&server()));

    move(5, 5);
    EXPECT_TRUE(server().renderedCursorStale);
    // A real move leaves the connection two pieces of work: erasing the cursor at its old place
    // and drawing it at the new one.
    EXPECT_TRUE(connection().eraseCursorPending);
    EXPECT_TRUE(connection().drawCursorPending);
    EXPECT_TRUE(needRenderedCursor(&server()));
}

TEST_F(ServerTest, CursorShapeIsCopiedAndCropped) {
    const std::vector<uint32_t> pixels(16 * 4, kCursorPixel);
    std::vector<uint8_t> mask(2 * 4, 0);
    // A row of 16 pixels takes two mask bytes, so row 1 starts at byte 2. The highest bit is the
    // leftmost pixel, which makes the four low bits of 0x0F columns 4 to 7.
    mask[2 * 1] = 0x0F;  // row 1, columns 4..7
    server().defineCursor(&server(), 16, 4, 5, 1, pixels.data(), mask.data());
    const Cursor& c = server().cursor;
    // The crop keeps (4, 1)-(8, 2), which is 4 x 1, and the hot spot (5, 1) moves with the new
    // corner to (1, 0).
    EXPECT_EQ(c.width, 4);
    EXPECT_EQ(c.height, 1);
    EXPECT_EQ(c.hotX, 1);
    EXPECT_EQ(c.hotY, 0);
    EXPECT_EQ(c.format, desktop.frame.format);
    EXPECT_TRUE(server().renderedCursorStale);
}

TEST(ServerSetupTest, NoDesktopIsReported) {
    // Static storage is zero-filled before VNCServerSTInit runs on it.
    static VNCServerST s;
    VNCServerSTInit(&s);
    // Clearing the log first makes the count of 1 below belong to this call.
    x15host::clearLog();
    s.setPixelBuffer(&s, nullptr);
    EXPECT_EQ(x15host::logCount("KVQ: setPixelBuffer: error\n"), 1);
    EXPECT_EQ(x15host::logLines().back().type, 5);
    VNCServerSTFree(&s);
}

}  // namespace
