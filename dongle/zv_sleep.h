// SPDX-License-Identifier: MIT
// The pauses the dongle needs between messages of a mode set. They go through
// one replaceable function so that tests can record them instead of waiting.
#pragma once

namespace zv {

using SleepFunction = void (*)(unsigned microseconds);

// Sleeps through the current sleep function (sleepWhole unless replaced).
void sleepMicroseconds(unsigned microseconds);

// Replaces the sleep function; null restores the system's sleep. Returns the
// previous one.
SleepFunction setSleepFunction(SleepFunction function);

// The system's sleep, for the whole time: a signal that wakes the thread
// early (the X server's scheduler timer fires every few milliseconds) does
// not shorten the pause the dongle needs.
void sleepWhole(unsigned long microseconds);

}  // namespace zv
