// SPDX-License-Identifier: MIT
#include "dongle/zv_sleep.h"

#include <errno.h>
#include <time.h>

namespace zv {
namespace {

// Adapter: sleepWhole takes unsigned long, so its type does not match SleepFunction.
void systemSleep(unsigned microseconds) { sleepWhole(microseconds); }

SleepFunction currentSleep = systemSleep;

}  // namespace

void sleepWhole(unsigned long microseconds) {
    timespec left{time_t(microseconds / 1000000), long(microseconds % 1000000) * 1000};
    while (nanosleep(&left, &left) == -1 && errno == EINTR) {}
}

void sleepMicroseconds(unsigned microseconds) { currentSleep(microseconds); }

SleepFunction setSleepFunction(SleepFunction function) {
    SleepFunction previous = currentSleep;
    currentSleep = function ? function : systemSleep;
    return previous;
}

}  // namespace zv
