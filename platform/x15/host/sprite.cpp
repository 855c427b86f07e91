// SPDX-License-Identifier: MIT
// The sprite: the pointer's screen and position, the current cursor, the
// screen's DisplayCursor member and cursors made from bitmaps.
#include <algorithm>
#include <cstring>

#include "state.h"

namespace x15host {
namespace {

// Keeps only the pointer and takes no reference, so freeCursor has to clear it when the cursor
// goes away.
Bool hostDisplayCursor(ScreenPtr pScreen, CursorPtr pCursor) {
    screenState(pScreen).displayed = pCursor;
    return TRUE;
}

// The buffer starts zeroed: input shorter than size leaves zero bits at the end, and longer input
// is cut off. Returns null when the allocation fails.
unsigned char* copyBitmap(const std::vector<uint8_t>& bits, size_t size) {
    auto* p = static_cast<unsigned char*>(Xcalloc(size));
    // An empty bitmap (a 0 x 0 cursor) has no data to copy.
    if (p && !bits.empty()) memcpy(p, bits.data(), std::min(size, bits.size()));
    return p;
}

}  // namespace

void setupCursor(ScreenState& s) { s.screen.DisplayCursor = hostDisplayCursor; }

// The pointer stays on the screen, as the server confines it.
void moveSprite(int x, int y, int screen) {
    State& st = state();
    const ScreenRec& r = screenState(screen).screen;
    st.spriteScreen = screen;
    // On a screen 640 wide, x = 700 becomes 639 and x = -5 becomes 0. The clamp needs a width and
    // height of at least 1.
    st.spriteX = std::clamp(x, 0, r.width - 1);
    st.spriteY = std::clamp(y, 0, r.height - 1);
}

// Goes through the screen's member, so a function installed over hostDisplayCursor sees the change
// too. The cursor is stored first, so currentCursor already gives the new one during that call,
// and it stays stored even if the call returns FALSE.
Bool setCursor(CursorPtr cursor, int screen) {
    ScreenState& s = screenState(screen);
    s.cursor = cursor;
    return s.screen.DisplayCursor(&s.screen, cursor);
}

CursorPtr currentCursor(int screen) { return screenState(screen).cursor; }

CursorPtr createCursor(int width, int height, int xhot, int yhot, const std::vector<uint8_t>& source,
                       const std::vector<uint8_t>& mask, const uint16_t fore[3], const uint16_t back[3]) {
    // Rows are padded to 32 bits: a 33 x 10 cursor takes 8 bytes a row, 80 in all.
    const size_t size = static_cast<size_t>(paddedRowBytes(width, 1)) * static_cast<size_t>(height);
    auto* bits = static_cast<CursorBits*>(Xcalloc(sizeof(CursorBits)));
    auto* cursor = static_cast<CursorRec*>(Xcalloc(sizeof(CursorRec)));
    // Either allocation may have succeeded alone; Xfree accepts the null one.
    if (!bits || !cursor) {
        Xfree(bits);
        Xfree(cursor);
        return nullptr;
    }
    bits->source = copyBitmap(source, size);
    bits->mask = copyBitmap(mask, size);
    // Also true for a mask with no bytes at all.
    bits->emptyMask = std::all_of(mask.begin(), mask.end(), [](uint8_t b) { return b == 0; });
    bits->width = static_cast<unsigned short>(width);
    bits->height = static_cast<unsigned short>(height);
    bits->xhot = static_cast<unsigned short>(xhot);
    bits->yhot = static_cast<unsigned short>(yhot);
    bits->refcnt = 1;
    cursor->bits = bits;
    cursor->foreRed = fore[0];
    cursor->foreGreen = fore[1];
    cursor->foreBlue = fore[2];
    cursor->backRed = back[0];
    cursor->backGreen = back[1];
    cursor->backBlue = back[2];
    cursor->refcnt = 1;
    return cursor;
}

// Frees at once without consulting refcnt. Every screen's pointers to the cursor are cleared
// first, so none is left dangling.
void freeCursor(CursorPtr cursor) {
    if (!cursor) return;
    for (auto& s : state().screens) {
        if (s->cursor == cursor) s->cursor = nullptr;
        if (s->displayed == cursor) s->displayed = nullptr;
    }
    dixFreePrivates(cursor->devPrivates);
    if (cursor->bits) {
        dixFreePrivates(cursor->bits->devPrivates);
        Xfree(cursor->bits->source);
        Xfree(cursor->bits->mask);
        Xfree(cursor->bits);
    }
    Xfree(cursor);
}

}  // namespace x15host

extern "C" {

// Null until the host has started, as WindowTable is filled during setup.
WindowPtr GetCurrentRootWindow(void) {
    const x15host::State& st = x15host::state();
    if (!st.started) return nullptr;
    return WindowTable[st.spriteScreen];
}

void GetSpritePosition(int* px, int* py) {
    const x15host::State& st = x15host::state();
    *px = st.spriteX;
    *py = st.spriteY;
}

}  // extern "C"
