// SPDX-License-Identifier: MIT
// The dongle connection: one update to the dongle, with the cursor kept on
// top of its picture.
#include "server/SConnectionST.h"

#include <ctime>

#include "desktop/XserverDesktop.h"
#include "dongle/ravix_sender.h"
#include "server/VNCServerST.h"

extern "C" {

void writeDongleUpdate(SConnectionST* c) {
    VNCServerST* s = c->server;
    RavixDongle* dongle = s->desktop->dongle;
    // A dongle lost by one of this update's transfers is given up at once:
    // nothing more goes out in this update (the cursor's parts stay pending).
    const bool awayAtStart = dongle->unavailable != 0;
    auto lostNow = [&] { return !awayAtStart && dongle->unavailable; };
    s->processChanges(s);
    if (lostNow()) return;

    // Changed area first, the old cursor area second, the cursor last.
    if (c->eraseCursorPending) {
        const Rect r = c->cursorRect;
        dongle->Zorvek_Update_Region(dongle, 0, s->desktop->frame.data, r.x1, r.x2, r.y1, r.y2);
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

// With a sender thread the update is staged whole and handed to it; with
// both staging buffers out the changes stay tracked for the next one. What
// the sender's jobs did is taken in first: a dongle attached again gets
// the whole desktop, read anew, with the cursor over it.
void requestUpdate(SConnectionST* c) {
    VNCServerST* s = c->server;
    RavixDongle* dongle = s->desktop->dongle;
    if (!ravix::sendsFromThread(dongle)) {
        c->writeDongleUpdate(c);
        return;
    }
    ravix::takeSenderNews(dongle);
    if (ravix::takeWholePictureDue(dongle)) {
        const FullFramePixelBuffer& frame = s->desktop->frame;
        ScopedRegion whole;
        RegionInitA(whole.get(), 0, 0, frame.width, frame.height);
        s->addChanged(s, whole.get());
    }
    const ravix::StagedUpdate update(dongle);
    if (update.open()) c->writeDongleUpdate(c);
}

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
