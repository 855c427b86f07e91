// SPDX-License-Identifier: MIT
// The monotonic clock the wire model's deadlines are taken on.
#include <time.h>

#include <cerrno>

#include "State.h"

namespace emu::detail {

uint64_t monotonicNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

void sleepUntil(uint64_t deadlineNs) {
    timespec t{time_t(deadlineNs / 1000000000u), long(deadlineNs % 1000000000u)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {}
}

}  // namespace emu::detail
