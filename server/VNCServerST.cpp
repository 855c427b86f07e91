// SPDX-License-Identifier: MIT
// The update server: tracked changes, cursor image and position, and the
// rendered cursor.
#include "server/VNCServerST.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "dongle/DesktopAccess.h"
#include "dongle/RavixDongle.h"
#include "dongle/SentArea.h"
#include "xsrv.h"

namespace {

// addChanged and addCopied share their names with the tracker's
// operations; they are reached through the server's slots only.
void addChanged(VNCServerST* s, const Region* region) { s->tracker.addChanged(&s->tracker, region); }

void addCopied(VNCServerST* s, const Region* dest, const Point* delta) {
    s->tracker.addCopied(&s->tracker, dest, delta);
}

// Where the rendered cursor goes for the cursor image's part on the frame:
// as wide as the dongle sends rectangles; ending at the mirrored picture's
// right edge at the latest; and inside the frame copy it is read from.
Rect renderedCursorPlace(Rect image, const FullFramePixelBuffer& frame, const RavixDongle& dongle) {
    const int w = ravix::sentWidth(image.x2 - image.x1);
    int x = image.x1;
    const int rightEdge = std::min<int>(dongle.srcWidth, frame.width);
    if (x + w > rightEdge) x = rightEdge - w;
    return rect_intersect(Rect{x, image.y1, x + w, image.y2}, frame.fullRect(&frame));
}

// Changed and copied areas are sent alike, as their union. With nothing
// copied (the tracker records copies as changes) that union is the changed
// area itself, which is sent without making a copy of it.
const Region* areaToSend(Tracker& tracker, std::optional<ScopedRegion>& united) {
    if (tracker.copied.isEmpty(&tracker.copied)) return &tracker.changed;
    united.emplace(tracker.changed.unite(&tracker.changed, &tracker.copied));
    return united->get();
}

// The rendered cursor is rebuilt when the cursor changed, or when the area
// the dongle shows for this update (the widened bounding box) meets the
// cursor on its picture: the update paints over it there.
struct CursorPlan {
    bool rebuild;
    Rect place;  // of the rendered cursor on the frame
    Point pos;   // the cursor position it is built for
};

CursorPlan planRenderedCursor(VNCServerST* s, const Region* toSend) {
    XserverDesktop* desktop = s->desktop;
    const FullFramePixelBuffer& frame = ravix::desktopFrame(desktop);
    const RavixDongle& dongle = *ravix::desktopDongle(desktop);
    Cursor& cursor = s->cursor;
    const Point pos = s->cursorPos;
    const Rect image =
        rect_intersect(cursor.rectAt(&cursor, pos.x - cursor.hotX, pos.y - cursor.hotY), frame.fullRect(&frame));
    const Rect place = renderedCursorPlace(image, frame, dongle);
    const Rect cursorArea{place.x1, image.y1, image.x2, image.y2};
    const Rect sent = ravix::sentArea(dongle, toSend->boundingRect(toSend));
    return CursorPlan{s->renderedCursorStale || !rect_is_empty(rect_intersect(sent, cursorArea)), place, pos};
}

void placeRenderedCursor(VNCServerST* s, Rect place) {
    ManagedPixelBuffer& rendered = s->renderedCursor;
    rendered.resize(&rendered, place.x2 - place.x1, place.y2 - place.y1);
    s->renderedCursorOrigin = Point{place.x1, place.y1};
}

// The frame pixels under the rendered cursor's place (just grabbed), with the
// cursor's shown pixels painted over them.
void drawRenderedCursor(VNCServerST* s, Point pos) {
    FullFramePixelBuffer& frame = ravix::desktopFrame(s->desktop);
    ManagedPixelBuffer& rendered = s->renderedCursor;
    Cursor& cursor = s->cursor;
    const Point origin = s->renderedCursorOrigin;
    frame.copyOut(&frame, rendered.data, rendered.rectAt(&rendered, origin.x, origin.y), 0);
    rendered.maskedPut(&rendered,
                       cursor.rectAt(&cursor, pos.x - cursor.hotX - origin.x, pos.y - cursor.hotY - origin.y),
                       cursor.data, cursor.mask.buf);
    s->renderedCursorStale = false;
}

}  // namespace

extern "C" {

void setPixelBuffer(VNCServerST* s, XserverDesktop* desktop) {
    s->desktop = desktop;
    if (!desktop) {
        xf86Msg(X_ERROR, "KVQ: %s: error\n", "setPixelBuffer");
        return;
    }
    FullFramePixelBuffer& frame = ravix::desktopFrame(desktop);
    TrackerInit(&s->tracker, &frame);
    s->cursor.format = frame.format;
    s->renderedCursor.format = frame.format;
}

uint32_t sendUpdates(VNCServerST* s) {
    s->connection.requestUpdate(&s->connection);
    return 0;
}

void processChanges(VNCServerST* s) {
    SConnectionST& conn = s->connection;
    Tracker& tracker = s->tracker;
    const bool wanted = conn.renderedCursorWanted(&conn);
    if (tracker.isEmpty(&tracker) && !(wanted && s->renderedCursorStale)) return;

    std::optional<ScopedRegion> united;
    const Region* toSend = areaToSend(tracker, united);
    const CursorPlan plan = planRenderedCursor(s, toSend);
    if (plan.rebuild) placeRenderedCursor(s, plan.place);
    ravix::desktopGrabRegion(s->desktop, toSend);
    if (plan.rebuild) {
        drawRenderedCursor(s, plan.pos);
        // What was just sent may have painted over the cursor on the
        // dongle's picture: send the cursor again, on top.
        if (wanted) conn.drawCursorPending = true;
    }
    tracker.clear(&tracker);
}

void defineCursor(VNCServerST* s, int width, int height, int hotX, int hotY, const void* pixels, const uint8_t* mask) {
    Cursor& c = s->cursor;
    c.hotX = hotX;
    c.hotY = hotY;
    c.resizeCursor(&c, width, height);
    if (const uint32_t n = c.dataLength(&c)) std::memcpy(c.data, pixels, n);
    if (const uint32_t n = c.maskLength(&c)) std::memcpy(c.mask.buf, mask, n);
    c.crop(&c);
    s->renderedCursorStale = true;
    s->connection.cursorChanged(&s->connection);
}

void moveCursor(VNCServerST* s, int x, int y) {
    if (x == s->cursorPos.x && y == s->cursorPos.y) return;
    s->cursorPos = Point{x, y};
    s->renderedCursorStale = true;
    s->connection.cursorChanged(&s->connection);
}

// The tracker is initialised when the desktop is attached (setPixelBuffer).
void VNCServerSTInit(VNCServerST* s) {
    CursorInit(&s->cursor);
    ManagedPixelBufferInit(&s->renderedCursor);
    SConnectionSTInit(&s->connection, s);
    s->addChanged = addChanged;
    s->setPixelBuffer = setPixelBuffer;
    s->addCopied = addCopied;
    s->sendUpdates = sendUpdates;
    s->processChanges = processChanges;
    s->defineCursor = defineCursor;
    s->moveCursor = moveCursor;
}

void VNCServerSTFree(VNCServerST* s) {
    CursorFree(&s->cursor);
    ManagedPixelBufferFree(&s->renderedCursor);
    SConnectionSTFree(&s->connection);
    TrackerFree(&s->tracker);
}

bool needRenderedCursor(VNCServerST* s) { return s->connection.renderedCursorWanted(&s->connection); }

}  // extern "C"
