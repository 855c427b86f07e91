// SPDX-License-Identifier: MIT
// Pictures onto the dongle: changed rectangles of the frame copy, the cursor
// drawn into the dongle's frame, and the re-attach of a lost dongle.
#include "dongle/RavixDongle.h"
#include "dongle/ravix_geometry.h"
#include "dongle/ravix_link.h"
#include "dongle/ravix_mode_choice.h"
#include "dongle/ravix_sender.h"
#include "dongle/zv_driver.h"
#include "log/LineHandOff.h"
#include "log/RepeatingLine.h"
#include "xsrv.h"

static_assert(sizeof(stageBuffer) == ravix::kStageBufferSize, "region staging holds the largest rectangle sent");

namespace {

uint8_t cursorStage[ravix::kCursorStageSize];

// One attempt to find the dongle again, set its mode and send the whole
// picture; what failed, or NoFailure.
ravix::AttachFailure reopen(RavixDongle* dongle) {
    static const char kWho[] = "RAVIX_Reopen";
    if (dongle->modeIndex == ravix::kNoMode) {
        ravix::logLine("KVQ: %s: found no proper mode\n", kWho);
        return ravix::AttachFailure::ModeNotSet;
    }
    const ravix::AttachFailure failure = ravix::attachAndSetMode(dongle, dongle->modeIndex);
    if (failure != ravix::AttachFailure::NoFailure) {
        // A dongle found but not put into its mode is given up.
        if (failure == ravix::AttachFailure::ModeNotSet) dongle->unavailable = 1;
        return failure;
    }
    dongle->unavailable = 0;
    // The whole source picture; a picture taller than the staging area goes
    // out in bands.
    if (ravix::sendRect(dongle, dongle->frame, size_t(dongle->stride), 0, 0, dongle->srcWidth, dongle->srcHeight,
                        stageBuffer, sizeof stageBuffer, kWho)) {
        ravix::logLine("KVQ: %s: update frame failed\n", kWho);
        // The re-attach opened a new handle; close it again so the next
        // attempt does not leave it open behind the new one.
        ravix::closeHandle(dongle);
        return ravix::AttachFailure::PictureNotSent;
    }
    return ravix::AttachFailure::NoFailure;
}

// While the dongle is lost, an update only tries to find it again, and only
// when the back-off lets it (or the device set changed while it waits); the
// whole picture it then sends covers a region update's own rectangle too.
// True when the dongle is back. With a sender thread the attempt is its
// job, and the dongle is back once the X thread learns it did (the whole
// picture then goes with the next update): false here.
bool reattach(RavixDongle* dongle) {
    const bool deferred = ravix::sendsFromThread(dongle);
    if (deferred ? ravix::modeSeenUnsettable(dongle) || ravix::reattachOut(dongle) : ravix::modeUnsettable(dongle))
        return false;
    ravix::AttachBackoff& backoff = dongle->backoff;
    const uint32_t started = GetTimeInMillis();
    bool probe = false;
    if (!ravix::retryDue(backoff, started)) {
        if (!ravix::takeProbe(backoff, started)) return false;
        probe = true;
    }
    if (deferred) {
        ravix::submitReattach(dongle, probe);
        return false;
    }
    if (probe) {
        if (zv::busChanges() == 0) return false;
        ravix::noteDeviceSetChanged(backoff, started);
    }
    const ravix::AttachFailure failure = reopen(dongle);
    if (failure == ravix::AttachFailure::NoFailure) {
        ravix::noteAttached(backoff);
        return true;
    }
    dongle->unavailable = 1;
    ravix::noteFailureSince(dongle, failure, started);
    return false;
}

}  // namespace

extern "C" {

unsigned char stageBuffer[8064000];

void Zorvek_Update_Region(RavixDongle* dongle, int exact, unsigned char* frame, int x1, int x2, int y1, int y2) {
    static const char kWho[] = "Zorvek_Update_Region";
    if (dongle->modeIndex == ravix::kNoMode) return;
    if (dongle->unavailable) {
        reattach(dongle);
        return;
    }
    dongle->frame = frame;

    const ravix::SendRect r = ravix::fitRegion(x1, x2, y1, y2, exact != 0, dongle->srcWidth, dongle->srcHeight);
    if (r.verdict == ravix::Verdict::Nothing) return;
    if (r.verdict == ravix::Verdict::Illegal) {
        RAVIX_LOG_REPEATING("KVQ: %s: ASSERTION: illegal refresh region\n", kWho);
        return;
    }
    const uint8_t* first =
        dongle->frame + size_t(r.y) * size_t(dongle->stride) + size_t(r.x) * size_t(dongle->bytesPerPixel);
    const uint32_t started = GetTimeInMillis();
    if (ravix::sendRect(dongle, first, size_t(dongle->stride), r.x, r.y, r.w, r.h, stageBuffer, sizeof stageBuffer,
                        kWho))
        ravix::loseDongle(dongle, kWho, started);
}

// The cursor's lines are staged packed, as wide as the transfer announces
// them; a cursor whose picture exceeds the staging area goes out in bands
// of whole lines, one transfer each, so nothing is written past the area
// and no line is lost. A re-attach sends the whole picture without the
// cursor: the cursor goes out after it.
void Zorvek_Update_Cursor(RavixDongle* dongle, unsigned char* pixels, int x1, int x2, int y1, int y2) {
    static const char kWho[] = "Zorvek_Update_Cursor";
    if (dongle->modeIndex == ravix::kNoMode) return;
    if (dongle->unavailable && !reattach(dongle)) return;

    const ravix::SendRect r = ravix::fitCursor(x1, x2, y1, y2, dongle->srcWidth);
    if (r.verdict == ravix::Verdict::Nothing) return;
    if (r.verdict == ravix::Verdict::Illegal) {
        RAVIX_LOG_REPEATING("KVQ: illegal refresh region\n");
        return;
    }
    RAVIX_LOG_REPEATING("KVQ: scrX: %d, scrY: %d, xmin: %d, ymin: %d\n", x1 + ravix::offsetX(dongle),
                        y1 + ravix::offsetY(dongle), x1, y1);
    const size_t rowBytes = size_t(r.w) * size_t(dongle->bytesPerPixel);
    const uint32_t started = GetTimeInMillis();
    if (ravix::sendRect(dongle, pixels, rowBytes, r.x, r.y, r.w, r.h, cursorStage, sizeof cursorStage, kWho))
        ravix::loseDongle(dongle, kWho, started);
}

Bool RAVIX_Reopen(RavixDongle* dongle) { return reopen(dongle) == ravix::AttachFailure::NoFailure; }

}  // extern "C"
