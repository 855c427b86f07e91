// SPDX-License-Identifier: MIT
// Atoms, the sprite and cursor, extensions and request dispatch.
#include "host_fixture.h"

namespace {

class DixTest : public HostTest {};

TEST_F(DixTest, AtomsAreInternedByTheirFirstLenBytes) {
    start();
    // The third argument decides what happens to an unknown name: TRUE creates an atom, FALSE only
    // looks it up.
    const Atom key = MakeAtom("XV_COLORKEY", 11, TRUE);
    EXPECT_GT(key, 68u) << "numbers up to 68 are the predefined atoms";
    // Only the first 11 characters, "XV_COLORKEY", are compared, so the longer string finds the
    // same atom.
    EXPECT_EQ(MakeAtom("XV_COLORKEY_AND_MORE", 11, FALSE), key);
    // Must come before the call that creates the name, since afterwards the lookup would succeed.
    EXPECT_EQ(MakeAtom("XV_BRIGHTNESS", 13, FALSE), 0u);
    EXPECT_NE(MakeAtom("XV_BRIGHTNESS", 13, TRUE), key);
}

CursorPtr displayed;
DisplayCursorProcPtr wrappedDisplay;
// Screen procedures are plain function pointers without user data, so the saved procedure and the
// last cursor seen are kept in globals.
Bool recordDisplay(ScreenPtr s, CursorPtr c) {
    displayed = c;
    return wrappedDisplay(s, c);
}

TEST_F(DixTest, SpriteMovesOnItsScreenAndCursorsReachDisplayCursor) {
    x15host::Config c;
    c.numScreens = 2;
    start(c);
    EXPECT_EQ(GetCurrentRootWindow(), WindowTable[0]);
    x15host::moveSprite(100, 200);
    int x = 0, y = 0;
    GetSpritePosition(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    x15host::moveSprite(5000, -3, 1);
    GetSpritePosition(&x, &y);
    EXPECT_EQ(x, 1023) << "the pointer stays on the screen";
    EXPECT_EQ(y, 0);
    EXPECT_EQ(GetCurrentRootWindow(), WindowTable[1]);

    ScreenPtr s = x15host::screen();
    wrappedDisplay = s->DisplayCursor;
    s->DisplayCursor = recordDisplay;
    const uint16_t fore[3] = {0xFFFF, 0, 0}, back[3] = {0, 0, 0xFFFF};
    CursorPtr cursor =
        x15host::createCursor(16, 16, 3, 4, std::vector<uint8_t>(64, 0x0F), std::vector<uint8_t>(64, 0xFF), fore, back);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->bits->width, 16);
    EXPECT_EQ(cursor->bits->xhot, 3);
    EXPECT_EQ(cursor->bits->yhot, 4);
    EXPECT_EQ(cursor->bits->source[63], 0x0F);
    EXPECT_EQ(cursor->foreRed, 0xFFFF);
    EXPECT_EQ(cursor->backBlue, 0xFFFF);
    EXPECT_TRUE(x15host::setCursor(cursor));
    EXPECT_EQ(displayed, cursor);
    EXPECT_EQ(x15host::currentCursor(), cursor);
    x15host::freeCursor(cursor);
    EXPECT_EQ(x15host::currentCursor(), nullptr);
}

// These globals outlive a single test, so each test resets the counters it checks before using
// them.
int mainCalls, swappedCalls, closeDowns;
std::vector<uint8_t> seenRequest;

int mainProc(ClientPtr client) {
    ++mainCalls;
    const auto* r = static_cast<const uint8_t*>(client->requestBuffer);
    // req_len counts units of 4 bytes. The request is copied here so that the test can look at it
    // after dispatch has returned.
    seenRequest.assign(r, r + client->req_len * 4);
    return client->noClientException;
}
int swappedProc(ClientPtr client) {
    ++swappedCalls;
    const auto* r = static_cast<const uint8_t*>(client->requestBuffer);
    // By now req_len is in the host's byte order, while the header bytes in the buffer are still
    // in the client's order.
    seenRequest.assign(r, r + client->req_len * 4);
    return client->noClientException;
}
int failingProc(ClientPtr) { return BadValue; }
void closeDown(ExtensionEntry*) { ++closeDowns; }

TEST_F(DixTest, ExtensionsGetOpcodesEventsAndErrors) {
    start();
    ExtensionEntry* a = AddExtension("A-EXT", 3, 0, mainProc, swappedProc, closeDown, StandardMinorOpcode);
    ExtensionEntry* b = AddExtension("B-EXT", 2, 4, mainProc, swappedProc, nullptr, StandardMinorOpcode);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Major opcodes from 128 up go to extensions in the order they are added.
    EXPECT_EQ(a->base, 128);
    EXPECT_EQ(b->base, 129);
    EXPECT_EQ(a->eventBase, 64);
    // eventLast is one past the range: three events from 64 take 64 to 66, and the next extension
    // starts at 67. Error ranges work the same way, so four errors from 128 end at 132.
    EXPECT_EQ(a->eventLast, 67);
    EXPECT_EQ(b->eventBase, 67);
    EXPECT_EQ(a->errorBase, 0) << "no errors, no error range";
    EXPECT_EQ(b->errorBase, 128);
    EXPECT_EQ(b->errorLast, 132);
    EXPECT_STREQ(a->name, "A-EXT");
    EXPECT_EQ(x15host::findExtension("B-EXT"), b);
    EXPECT_EQ(x15host::extensionCount("A-EXT"), 1);
    // Refused for want of a main procedure.
    EXPECT_EQ(AddExtension("C-EXT", 0, 0, nullptr, swappedProc, nullptr, StandardMinorOpcode), nullptr);
    // Makes the next call fail although its arguments are valid.
    x15host::faults().addExtension = true;
    EXPECT_EQ(AddExtension("D-EXT", 0, 0, mainProc, swappedProc, nullptr, StandardMinorOpcode), nullptr);

    closeDowns = 0;
    x15host::close();
    // The count is 1 because A-EXT has a close procedure and B-EXT passed none.
    EXPECT_EQ(closeDowns, 1);
}

// A request is framed in the client's byte order and reaches the main or the
// byte-swapped procedure; a failed one is answered with an error.
TEST_F(DixTest, DispatchReachesTheProcedureForTheClientsByteOrder) {
    start();
    ExtensionEntry* e = AddExtension("A-EXT", 0, 0, mainProc, swappedProc, nullptr, StandardMinorOpcode);
    ExtensionEntry* f = AddExtension("F-EXT", 0, 0, failingProc, failingProc, nullptr, StandardMinorOpcode);
    ASSERT_NE(e, nullptr);
    struct Case {
        bool swapped;
        std::vector<uint8_t> header;
    };
    // Four header bytes, three body bytes and one of padding make 8 bytes, so the length field is
    // 2. It reads 2, 0 for a client that shares a little-endian host's order and 0, 2 for a
    // swapped one. The leading 128 relies on A-EXT being the first extension added.
    for (const Case& c : {Case{false, {128, 7, 2, 0}}, Case{true, {128, 7, 0, 2}}}) {
        mainCalls = swappedCalls = 0;
        ClientRec client = x15host::makeClient(c.swapped);
        EXPECT_EQ(x15host::dispatch(client, e->base, 7, {1, 2, 3}), Success);
        EXPECT_EQ(mainCalls, c.swapped ? 0 : 1);
        EXPECT_EQ(swappedCalls, c.swapped ? 1 : 0);
        ASSERT_EQ(seenRequest.size(), 8u);
        EXPECT_EQ(std::vector<uint8_t>(seenRequest.begin(), seenRequest.begin() + 4), c.header);
        EXPECT_EQ(seenRequest[4], 1);
        EXPECT_EQ(seenRequest[7], 0) << "the body is padded to 4 bytes";
    }
    EXPECT_TRUE(x15host::sentErrors().empty());

    ClientRec client = x15host::makeClient(false, 3);
    EXPECT_EQ(x15host::dispatch(client, f->base, 9), BadValue);
    // No extension holds opcode 200, so the request is answered with BadRequest and adds the
    // second error counted below.
    EXPECT_EQ(x15host::dispatch(client, 200, 0), BadRequest);
    ASSERT_EQ(x15host::sentErrors().size(), 2u);
    const x15host::SentError& err = x15host::sentErrors()[0];
    EXPECT_EQ(err.client, 3);
    EXPECT_EQ(err.major, f->base);
    // The minor opcode is the request's second byte, here the 9 given to dispatch.
    EXPECT_EQ(err.minor, 9);
    EXPECT_EQ(err.code, BadValue);
}

}  // namespace
