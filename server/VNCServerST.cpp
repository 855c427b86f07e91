// The update server: tracked changes, cursor image and position, and the
// rendered cursor.
#include "server/VNCServerST.h"

#include <algorithm>
#include <cstring>

#include "desktop/XserverDesktop.h"
#include "server/DongleArea.h"
#include "xsrv.h"

namespace {

void addChanged(VNCServerST* s, const Region* region) { s->tracker.addChanged(&s->tracker, region); }

void addCopied(VNCServerST* s, const Region* dest, const Point* delta) {
    s->tracker.addCopied(&s->tracker, dest, delta);
}

void setPixelBuffer(VNCServerST* s, XserverDesktop* desktop) {
    s->desktop = desktop;
    if (!desktop) {
        xf86Msg(X_ERROR, "KVQ: %s: error\n", "setPixelBuffer");
        return;
    }
    TrackerInit(&s->tracker, &desktop->frame);
    s->cursor.format = desktop->frame.format;
    s->renderedCursor.format = desktop->frame.format;
}

uint32_t sendUpdates(VNCServerST* s) {
    s->connection.requestUpdate(&s->connection);
    return 0;
}

// Where the rendered cursor goes for the cursor image's part on the frame:
// as wide as the dongle sends a rectangle, ending at the mirrored picture's
// right edge at the latest, and inside the frame copy it is read from.
Rect renderedCursorPlace(Rect image, const FullFramePixelBuffer& frame, const RavixDongle& dongle) {
    const int rightEdge = std::min<int>(dongle.srcWidth, frame.width);
    const ColumnSpan cols = dongleColumns(image.x1, image.x2 - image.x1, rightEdge);
    return rect_intersect(Rect{cols.x, image.y1, cols.x + cols.w, image.y2}, frame.fullRect(&frame));
}

void processChanges(VNCServerST* s) {
    SConnectionST& conn = s->connection;
    Tracker& tracker = s->tracker;
    const bool wanted = conn.renderedCursorWanted(&conn);
    if (tracker.isEmpty(&tracker) && !(wanted && s->renderedCursorStale)) return;

    ScopedRegion toSend(tracker.changed.unite(&tracker.changed, &tracker.copied));
    XserverDesktop* desktop = s->desktop;
    FullFramePixelBuffer& frame = desktop->frame;
    const RavixDongle& dongle = *desktop->dongle;
    Cursor& cursor = s->cursor;
    const Point pos = s->cursorPos;

    const Rect image = rect_intersect(cursor.rectAt(&cursor, pos.x - cursor.hotX, pos.y - cursor.hotY),
                                      frame.fullRect(&frame));
    const Rect place = renderedCursorPlace(image, frame, dongle);
    const Rect cursorArea{place.x1, image.y1, image.x2, image.y2};
    // The dongle widens what it is sent, so the update covers the cursor
    // on its picture whenever the widened bounding box meets the cursor.
    const Rect sent = dongleSentArea(toSend->boundingRect(toSend.get()), dongle.srcWidth, dongle.srcHeight);
    const bool rebuild = s->renderedCursorStale || !rect_is_empty(rect_intersect(sent, cursorArea));

    ManagedPixelBuffer& rendered = s->renderedCursor;
    if (rebuild) {
        rendered.resize(&rendered, place.x2 - place.x1, place.y2 - place.y1);
        s->renderedCursorOrigin = Point{place.x1, place.y1};
    }

    desktop->grabRegion(desktop, toSend.get());

    if (rebuild) {
        const Point origin = s->renderedCursorOrigin;
        frame.copyOut(&frame, rendered.data, rendered.rectAt(&rendered, origin.x, origin.y), 0);
        rendered.maskedPut(&rendered,
                           cursor.rectAt(&cursor, pos.x - cursor.hotX - origin.x, pos.y - cursor.hotY - origin.y),
                           cursor.data, cursor.mask.buf);
        s->renderedCursorStale = false;
        // What was just sent may have painted over the cursor on the
        // dongle's picture: send the cursor again, on top.
        if (wanted) conn.drawCursorPending = true;
    }
    tracker.clear(&tracker);
}

void defineCursor(VNCServerST* s, int width, int height, int hotX, int hotY, const void* pixels,
                  const uint8_t* mask) {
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

}  // namespace

extern "C" {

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
