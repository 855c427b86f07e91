#include "dongle/zv_sleep.h"

#include <unistd.h>

namespace zv {
namespace {

void systemSleep(unsigned microseconds) { usleep(microseconds); }

SleepFunction currentSleep = systemSleep;

}  // namespace

void sleepMicroseconds(unsigned microseconds) { currentSleep(microseconds); }

SleepFunction setSleepFunction(SleepFunction function) {
  SleepFunction previous = currentSleep;
  currentSleep = function ? function : systemSleep;
  return previous;
}

}  // namespace zv
