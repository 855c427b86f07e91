// SPDX-License-Identifier: MIT
// The dongle connection: what one update sends to the dongle, in which
// order, and that the cursor stays on top of the dongle's picture.
#include "tests/pipeline/PipelineFixture.h"

namespace {

// Drives the update server through the pipeline fixture and compares the recorded dongle calls
// with the expected sequence. Tests queue changes and cursor moves, and nothing is compared until
// update() has sent them. The changed area comes first, then the restored old cursor area, then
// the cursor picture, with steps left out when they are not due. The connection's cursorRect and
// pending flags are checked too, because they decide what the next update sends.
struct ConnectionTest : PipelineTest {
    // A fresh pipeline whose cursor is already on the dongle at (20, 20).
    void restartWithCursorDrawn() {
        restart();
        defineCursor(16, 16);
        move(20, 20);
        update();
        forget();
    }
};

// A 16 x 16 cursor at (20, 20): its rendered cursor covers (20,20)-(48,36).
constexpr Rect kImage{20, 20, 36, 36};
// The drawn area is 28 wide for a 16 wide image: columns 20 to 35 hold cursor pixels, and columns
// 36 to 47 hold the screen's own.
constexpr Rect kDrawn{20, 20, 48, 36};

TEST_F(ConnectionTest, ChangedAreaThenOldCursorAreaThenCursor) {
    defineCursor(16, 16);
    move(20, 20);
    change(Rect{0, 40, 4, 44});
    update();
    // The first erase restores the empty rectangle the connection starts with.
    ASSERT_EQ(calls,
              (std::vector<DongleCall>{regionCall({0, 40, 4, 44}), regionCall({0, 0, 0, 0}), cursorCall(kDrawn)}));
    expectCursorPicture(calls.back(), kImage);
    EXPECT_EQ(connection().cursorRect, kDrawn);
    EXPECT_FALSE(connection().drawCursorPending);
    EXPECT_FALSE(connection().eraseCursorPending);
}

TEST_F(ConnectionTest, WhatEachCursorStateSends) {
    struct Case {
        const char* name;
        void (*after)(ConnectionTest& t);  // runs after the cursor was drawn at (20, 20)
        std::vector<DongleCall> sent;
        Rect cursorRect;
    };
    const Case cases[] = {
        {"a change only: just the changed area",
         [](ConnectionTest& t) {
             t.change(Rect{0, 40, 4, 44});
         },
         {regionCall({0, 40, 4, 44})},
         kDrawn},
        {"moved to the origin: the old area is restored, no cursor is drawn",
         [](ConnectionTest& t) { t.move(0, 0); },
         {regionCall(kDrawn)},
         kDrawn},
        {"moved away, then to the origin before the update: the old picture is sent at its old place",
         [](ConnectionTest& t) {
             t.move(30, 30);
             t.move(0, 0);
         },
         {regionCall(kDrawn), cursorCall(kDrawn)},
         kDrawn},
        {"moved below the frame: nothing to draw",
         [](ConnectionTest& t) { t.move(20, kHeight + 10); },
         {regionCall(kDrawn)},
         {20, kHeight + 10, 48, kHeight + 10}},
        {"moved: old area restored, cursor drawn at its new place",
         [](ConnectionTest& t) { t.move(30, 24); },
         {regionCall(kDrawn), cursorCall({30, 24, 58, 40})},
         {30, 24, 58, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartWithCursorDrawn();

        c.after(*this);
        update();
        EXPECT_EQ(calls, c.sent);
        EXPECT_EQ(connection().cursorRect, c.cursorRect);
        EXPECT_FALSE(connection().drawCursorPending);
        EXPECT_FALSE(connection().eraseCursorPending);
    }
}

// What counts is whether the area as sent meets the cursor image, not the wider drawn area. A
// change at x = 4 sent 28 wide reaches 32 and crosses the image from 20 on; one at x = 40 lies
// inside the drawn area but right of the image's edge at 36, so no redraw follows.
TEST_F(ConnectionTest, CursorIsSentAgainAfterAnUpdateOverIt) {
    struct Case {
        const char* name;
        std::vector<Rect> changes;
        bool redrawn;
    };
    const Case cases[] = {
        {"inside the cursor", {{24, 24, 26, 26}}, true},
        {"left of it, but sent 28 pixels wide", {{4, 22, 6, 24}}, true},
        {"two areas whose bounding box crosses it", {{0, 0, 2, 2}, {60, 44, 62, 46}}, true},
        {"right of the cursor image", {{40, 20, 44, 24}}, false},
        {"far away", {{0, 40, 2, 42}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartWithCursorDrawn();

        // All areas go into the same update, which is why two far corners can act as one box,
        // (0,0)-(62,46).
        for (const Rect& r : c.changes) change(r);
        update();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front().kind, DongleCall::UpdateRegion);
        if (c.redrawn) {
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls.back(), cursorCall(kDrawn));
            expectCursorPicture(calls.back(), kImage);
        } else {
            EXPECT_EQ(calls.size(), 1u);
        }
        // Redrawing happens in place, so the remembered rectangle stays the same in either case.
        EXPECT_EQ(connection().cursorRect, kDrawn);
    }
}

// A transfer that loses the dongle ends the update: nothing more is sent in
// it, and what the cursor still needs stays pending for the update after
// the re-attach. A dongle that was away when the update began is handed
// every call, each of which may find it again.
TEST_F(ConnectionTest, LostDongleEndsTheUpdate) {
    const Rect change1{0, 40, 4, 44};
    struct Case {
        const char* name;
        bool awayBefore;
        int loseOnCall;
        std::vector<DongleCall> sent;
        bool erasePending, drawPending;
    };
    const Case cases[] = {
        {"lost by the changed area", false, 0, {regionCall(change1)}, true, true},
        {"lost by the old cursor area", false, 1, {regionCall(change1), regionCall(kDrawn)}, true, true},
        {"lost by the cursor",
         false,
         2,
         {regionCall(change1), regionCall(kDrawn), cursorCall(Rect{30, 30, 58, 46})},
         false,
         false},
        {"away from the start",
         true,
         -1,
         {regionCall(change1), regionCall(kDrawn), cursorCall(Rect{30, 30, 58, 46})},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartWithCursorDrawn();
        dongle.unavailable = c.awayBefore;
        loseOnCall = c.loseOnCall;
        move(30, 30);
        change(change1);
        update();
        EXPECT_EQ(calls, c.sent);
        EXPECT_EQ(connection().eraseCursorPending, c.erasePending);
        EXPECT_EQ(connection().drawCursorPending, c.drawPending);
        loseOnCall = -1;
    }
}

}  // namespace
