// SPDX-License-Identifier: MIT
// What the dongle object's operations share: the link to the dongle's USB
// handle, the frame copy it reads from, and the commands it sends.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "dongle/RavixDongle.h"

namespace ravix {

// Closes the dongle's USB handle and forgets it; the interface is not
// released, so a later re-attach claims the device afresh.
void closeHandle(RavixDongle* dongle);

// True while the dongle's USB handle is open.
bool handleOpen(const RavixDongle* dongle);

// A failed picture transfer that began at startedAt (server time): the
// dongle counts as lost until an update finds it again.
void loseDongle(RavixDongle* dongle, const char* who, uint32_t startedAt);
// The driver's part of it: the handle closed, the loss logged.
void giveUpHandle(RavixDongle* dongle, const char* who);

// True while the mode in use names no mode or timing the dongle knows: no
// re-attach can ever set it, so none is tried until the mode changes.
bool modeUnsettable(const RavixDongle* dongle);

// Sends the mode in modeIndex to the dongle; false when it was not set.
bool sendSetMode(RavixDongle* dongle);
bool sendSetMode(RavixDongle* dongle, uint8_t modeIndex);
// Sets the mode, logging the outcome; gives up on failure. True when set.
bool setModeOrGiveUp(RavixDongle* dongle, const char* who);
// The driver's part of it, for a given mode: the outcome logged, the handle
// closed after a failure. The dongle object's fields are not touched.
bool setModeAndSay(RavixDongle* dongle, uint8_t modeIndex, const char* who);

// The driver's part of a re-attach: the dongle found, claimed and put into
// modeIndex; what failed, or NoFailure. The dongle object's fields are not
// touched, so the sender thread runs it as well (dongle/ravix_sender.h).
AttachFailure attachAndSetMode(RavixDongle* dongle, uint8_t modeIndex);

// Notes a failure for the back-off: of an attempt or transfer that began at
// startedAt and ends now.
void noteFailureSince(RavixDongle* dongle, AttachFailure reason, uint32_t startedAt);

// Bytes per pixel of the desktop's frame copy; the mode table's depth index
// is one less.
int desktopBytesPerPixel(const XserverDesktop* desktop);

// Packs rows of rowBytes, srcStride apart, into dst.
void stageRows(uint8_t* dst, const uint8_t* src, size_t srcStride, size_t rowBytes, int rows);

// Sends the w x h pixels at src (rows srcStride apart) to (x, y) of the
// dongle's source picture, shifted by the centring offset and clipped to the
// mode's frame, through a staging area of capacity bytes: in one transfer
// when the rectangle fits it, else in bands of whole lines. The result of
// the first failed transfer, else 0 (also when nothing lies on the frame).
// With a sender thread the same transfers are staged for it instead, in
// the same bands (who names the operation if one of them fails), and the
// result is 0.
int sendRect(RavixDongle* dongle, const uint8_t* src, size_t srcStride, int x, int y, int w, int h, uint8_t* staging,
             size_t capacity, const char* who);

// Centring offset of the source picture in the dongle's mode.
int offsetX(const RavixDongle* dongle);
int offsetY(const RavixDongle* dongle);

}  // namespace ravix
