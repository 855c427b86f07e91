// SPDX-License-Identifier: MIT
#include "dongle/ravix_backoff.h"

namespace ravix {

static_assert(retryDelay(AttachBackoff{}, AttachFailure::Lost, 0) == 0, "a first failure is retried at once");
static_assert(retryDelay(AttachBackoff{AttachFailure::Lost, 0, 0, 0}, AttachFailure::NotFound, 0) == 500,
              "a new reason waits the first step");
static_assert(retryDelay(AttachBackoff{AttachFailure::NotFound, 4000, 0, 0}, AttachFailure::NotFound, 0) == 8000 &&
                  retryDelay(AttachBackoff{AttachFailure::NotFound, 8000, 0, 0}, AttachFailure::NotFound, 0) == 8000,
              "the same reason doubles up to the longest step");
static_assert(retryDelay(AttachBackoff{}, AttachFailure::Lost, 100) == 900, "nine times the blocked time");

void noteFailure(AttachBackoff& backoff, AttachFailure reason, uint32_t startedAt, uint32_t now) {
    backoff.delayMs = retryDelay(backoff, reason, now - startedAt);
    backoff.reason = reason;
    backoff.retryAt = now + backoff.delayMs;
    backoff.probeAt = now + kProbeIntervalMs;
}

void noteAttached(AttachBackoff& backoff) { backoff = AttachBackoff{}; }

void noteDeviceSetChanged(AttachBackoff& backoff, uint32_t now) {
    backoff.delayMs = 0;
    backoff.retryAt = now;
}

bool retryDue(const AttachBackoff& backoff, uint32_t now) { return reached(now, backoff.retryAt); }

bool takeProbe(AttachBackoff& backoff, uint32_t now) {
    if (!reached(now, backoff.probeAt)) return false;
    backoff.probeAt = now + kProbeIntervalMs;
    return true;
}

}  // namespace ravix
