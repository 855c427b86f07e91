// The pauses the dongle needs between messages of a mode set. They go through
// one replaceable function so that tests can record them instead of waiting.
#pragma once

namespace zv {

using SleepFunction = void (*)(unsigned microseconds);

// Sleeps through the current sleep function (usleep unless replaced).
void sleepMicroseconds(unsigned microseconds);

// Replaces the sleep function; null restores usleep. Returns the previous one.
SleepFunction setSleepFunction(SleepFunction function);

}  // namespace zv
