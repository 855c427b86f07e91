// SPDX-License-Identifier: MIT
#include "dongle/ravix_backoff.h"

namespace ravix {

// Carries one AttachBackoff through failures, attaches and device-set changes, and tells when the
// next attempt or look at the devices is due. noteFailure sets the wait that retryDue measures,
// while takeProbe runs on its own timestamp.
static_assert(retryDelay(AttachBackoff{}, AttachFailure::Lost, 0) == 0, "a first failure is retried at once");
static_assert(retryDelay(AttachBackoff{AttachFailure::Lost, 0, 0, 0}, AttachFailure::NotFound, 0) == 500,
              "a new reason waits the first step");
static_assert(retryDelay(AttachBackoff{AttachFailure::NotFound, 4000, 0, 0}, AttachFailure::NotFound, 0) == 8000 &&
                  retryDelay(AttachBackoff{AttachFailure::NotFound, 8000, 0, 0}, AttachFailure::NotFound, 0) == 8000,
              "the same reason doubles up to the longest step");
static_assert(retryDelay(AttachBackoff{}, AttachFailure::Lost, 100) == 900, "nine times the blocked time");

void noteFailure(AttachBackoff& backoff, AttachFailure reason, uint32_t startedAt, uint32_t now) {
    // Must come before reason is overwritten, as retryDelay compares the old reason with the new
    // one.
    backoff.delayMs = retryDelay(backoff, reason, now - startedAt);
    backoff.reason = reason;
    backoff.failedAt = now;
    backoff.probedAt = now;
}

void noteAttached(AttachBackoff& backoff) { backoff = AttachBackoff{}; }

void noteDeviceSetChanged(AttachBackoff& backoff, uint32_t now) {
    // The reason stays, so the same failure next gives max(0 * 2, 500) = 500 ms.
    backoff.delayMs = 0;
    backoff.failedAt = now;
}

bool retryDue(const AttachBackoff& backoff, uint32_t now) { return now - backoff.failedAt >= backoff.delayMs; }

bool takeProbe(AttachBackoff& backoff, uint32_t now) {
    // A refused look leaves probedAt alone, so asking often does not push the next one back.
    if (now - backoff.probedAt < kProbeIntervalMs) return false;
    backoff.probedAt = now;
    return true;
}

}  // namespace ravix
