// SPDX-License-Identifier: MIT
// When a dongle that is not attached is looked for again.
//
// Every failure is noted with its reason and with the time it kept the X
// server's thread busy: the loss of an attached dongle (a transfer of an
// update failed), a failed attach at start-up and every failed re-attach.
// The next attempt then waits
//   - nothing after the first failure of an attached or freshly started
//     dongle, so a transfer that failed once costs one re-attach at the next
//     update, as a replugged dongle needs;
//   - kFirstRetryDelayMs after a failure for another reason than the one
//     before, doubling while the reason stays the same, up to
//     kLongestRetryDelayMs;
//   - and in any case kBlockedShare times as long as the failure blocked the
//     server, so a dongle whose transfers time out holds the server for at
//     most a tenth of its time, one time-out per wait.
// While an attempt waits, an update looks at the device set at most every
// kProbeIntervalMs (a rescan of the buses, no traffic to any device); when
// it changed, a dongle may have been plugged in or replugged, and the attempt
// is made at once.
//
// The functions here only decide; times are the server's milliseconds
// (GetTimeInMillis), of which only differences are taken, so that the clock
// may wrap.
#pragma once
#include <stdint.h>

#include <algorithm>

namespace ravix {

enum class AttachFailure : uint8_t {
    NoFailure,       // attached, or never tried
    Lost,            // a transfer to the attached dongle failed
    NotFound,        // no dongle found, opened or claimed, or it did not answer
    ModeNotSet,      // found and claimed, but its mode was not set
    PictureNotSent,  // in its mode, but the whole picture did not go out
};

constexpr uint32_t kFirstRetryDelayMs = 500;
constexpr uint32_t kLongestRetryDelayMs = 8000;
constexpr uint32_t kProbeIntervalMs = 500;
constexpr uint32_t kBlockedShare = 9;

struct AttachBackoff {
    AttachFailure reason = AttachFailure::NoFailure;  // of the last failure
    uint32_t delayMs = 0;                             // the wait it started
    uint32_t failedAt = 0;                            // when it ended
    uint32_t probedAt = 0;                            // when the device set was last looked at
};

// Whatever a failure blocked, the next attempt comes within ten minutes.
constexpr uint32_t kLongestWaitMs = 600000;

// The step of the schedule after a failure for reason, given the state
// before it.
constexpr uint32_t stepAfter(const AttachBackoff& before, AttachFailure reason) {
    if (before.reason == AttachFailure::NoFailure) return 0;
    if (before.reason != reason) return kFirstRetryDelayMs;
    return std::min(std::max(before.delayMs * 2, kFirstRetryDelayMs), kLongestRetryDelayMs);
}

// The wait after a failure for reason that blocked the server for blockedMs.
constexpr uint32_t retryDelay(const AttachBackoff& before, AttachFailure reason, uint32_t blockedMs) {
    const uint64_t blockedShare = uint64_t(blockedMs) * kBlockedShare;
    return uint32_t(std::min<uint64_t>(std::max<uint64_t>(blockedShare, stepAfter(before, reason)), kLongestWaitMs));
}

// A failure for reason, of an attempt (or update) that began at startedAt
// and ended at now.
void noteFailure(AttachBackoff& backoff, AttachFailure reason, uint32_t startedAt, uint32_t now);
// The dongle is attached: the next failure is a first one again.
void noteAttached(AttachBackoff& backoff);
// The device set changed while an attempt waited: it is made now, and a
// failure of the same reason waits the first step again.
void noteDeviceSetChanged(AttachBackoff& backoff, uint32_t now);

bool retryDue(const AttachBackoff& backoff, uint32_t now);
// True at most once per kProbeIntervalMs while an attempt waits.
bool takeProbe(AttachBackoff& backoff, uint32_t now);

}  // namespace ravix
