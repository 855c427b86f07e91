// SPDX-License-Identifier: MIT
// What the hooks hand to the desktop of their screen: the areas drawn, the
// cursor shown, the GCs created and the screen's close. The hooks know the
// desktop through this header alone.
#pragma once

#include "xsrv.h"

struct XserverDesktop;

namespace ravix {

// The module's desktop, which the screen's hook record points at.
XserverDesktop* moduleDesktop();

// An area drawn, or copied from the same area moved by (-dx, -dy): the
// desktop's markChanged and markCopied.
void reportChanged(XserverDesktop* desktop, RegionPtr region);
void reportCopied(XserverDesktop* desktop, RegionPtr region, int dx, int dy);
// In the deferred mode the hooks report boxes, not regions: the bounding
// box of what a request can change, clipped by the extents of where it can
// draw, which the desktop merges into the next update at once (a copy is
// reported as its destination changed). Otherwise they report regions.
bool reportsAsBoxes(const XserverDesktop* desktop);
// A box drawn, while reportsAsBoxes; an empty box reports nothing.
void reportChangedBox(XserverDesktop* desktop, const BoxRec& box);
// The cursor now shown, null when it is hidden: the desktop's setCursorImage.
void reportCursor(XserverDesktop* desktop, CursorPtr cursor);
// While the screen's own block handler runs, the desktop ignores reports.
void muteReports(XserverDesktop* desktop, bool muted);
// A GC was created on the screen: after a mode switch the dongle takes the
// new mode, after a screen grew the frame copy follows (desktop/ScreenSize.cpp).
void reportGCCreated(XserverDesktop* desktop, ScreenPtr screen);
// The screen closes: the desktop is freed and its dongle closed.
void reportScreenClosing(XserverDesktop* desktop);

// The pause after the dongle was set to a new resolution, in seconds: the
// server waits meanwhile (in the deferred mode the sender thread waits). A sleep of the whole time (signals do not cut
// it short) unless replaced; null restores it. Returns the previous function.
using PauseFunction = void (*)(unsigned seconds);
PauseFunction setModeChangePause(PauseFunction pause);

}  // namespace ravix
