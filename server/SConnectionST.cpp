// SPDX-License-Identifier: MIT
// The dongle connection: one update to the dongle, with the cursor kept on
// top of its picture.
#include "server/SConnectionST.h"

#include <ctime>

#include "dongle/DesktopAccess.h"
#include "dongle/RavixDongle.h"
#include "server/VNCServerST.h"

extern "C" {

void writeDongleUpdate(SConnectionST* c) {
    VNCServerST* s = c->server;
    RavixDongle* dongle = ravix::desktopDongle(s->desktop);
    // A dongle lost by one of this update's transfers is given up at once:
    // nothing more goes out in this update (the cursor's parts stay pending).
    const bool awayAtStart = dongle->unavailable != 0;
    auto lostNow = [&] { return !awayAtStart && dongle->unavailable; };
    s->processChanges(s);
    if (lostNow()) return;

    // Changed area first, the old cursor area second, the cursor last.
    if (c->eraseCursorPending) {
        const Rect r = c->cursorRect;
        dongle->Zorvek_Update_Region(dongle, 0, ravix::desktopFrame(s->desktop).data, r.x1, r.x2, r.y1, r.y2);
        if (lostNow()) return;
        c->eraseCursorPending = false;
    }
    // A re-attach on the way sent the whole picture, without the cursor.
    if (awayAtStart && !dongle->unavailable && c->renderedCursorWanted(c)) c->drawCursorPending = true;
    if (!c->drawCursorPending) return;

    ManagedPixelBuffer& rendered = s->renderedCursor;
    const Point origin = s->renderedCursorOrigin;
    if (c->renderedCursorWanted(c)) {
        c->cursorRect = rendered.rectAt(&rendered, origin.x, origin.y);
        if (rect_is_empty(c->cursorRect)) c->drawCursorPending = false;
    }
    if (c->drawCursorPending) {
        dongle->Zorvek_Update_Cursor(dongle, rendered.data, origin.x, origin.x + rendered.width, origin.y,
                                     origin.y + rendered.height);
        c->drawCursorPending = false;
    }
}

void requestUpdate(SConnectionST* c) { c->writeDongleUpdate(c); }

bool renderedCursorWanted(const SConnectionST* c) {
    const Point pos = c->server->cursorPos;
    const bool moved = pos.x != c->pointerRefPos.x || pos.y != c->pointerRefPos.y;
    return moved && std::time(nullptr) > c->pointerRefTime;
}

void cursorChanged(SConnectionST* c) {
    c->eraseCursorPending = true;
    if (c->renderedCursorWanted(c)) c->drawCursorPending = true;
}

void SConnectionSTInit(SConnectionST* c, VNCServerST* server) {
    c->server = server;
    c->requestUpdate = requestUpdate;
    c->writeDongleUpdate = writeDongleUpdate;
    c->renderedCursorWanted = renderedCursorWanted;
    c->cursorChanged = cursorChanged;
    c->drawCursorPending = false;
    c->eraseCursorPending = false;
}

void SConnectionSTFree(SConnectionST*) {}

}  // extern "C"
