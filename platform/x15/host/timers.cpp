// SPDX-License-Identifier: MIT
// The server's timers and clock. The clock is the host's own, moved on by
// the main loop's wait and by advanceClock, unless the configuration asks
// for the monotonic clock. Due timers fire from the main-loop step, earliest
// first; a timer armed for a time already past fires at the next step.
#include <ctime>
#include <new>

#include "state.h"

struct _OsTimerRec {
    CARD32 expires;
    OsTimerCallback callback;
    pointer arg;
    bool armed;
};

namespace x15host {
namespace {

constexpr CARD32 kClockStart = 1000;
CARD32 manualClock = kClockStart;

std::vector<OsTimerPtr>& armed() {
    static std::vector<OsTimerPtr> t;
    return t;
}

void disarm(OsTimerPtr timer) {
    timer->armed = false;
    auto& a = armed();
    a.erase(std::remove(a.begin(), a.end(), timer), a.end());
}

// Time differences are taken modulo 2^32, so the clock may wrap.
bool due(const _OsTimerRec* t, CARD32 now) { return static_cast<int32_t>(now - t->expires) >= 0; }

OsTimerPtr earliestDue(CARD32 now) {
    OsTimerPtr best = nullptr;
    for (OsTimerPtr t : armed())
        if (due(t, now) && (!best || static_cast<int32_t>(t->expires - best->expires) < 0)) best = t;
    return best;
}

}  // namespace

void advanceClock(CARD32 ms) { manualClock += ms; }

// Timers are the module's: they are disarmed, not freed.
void resetTimers() {
    for (OsTimerPtr t : armed()) t->armed = false;
    armed().clear();
    manualClock = kClockStart;
}

void fireDueTimers() {
    const CARD32 now = GetTimeInMillis();
    while (OsTimerPtr t = earliestDue(now)) {
        disarm(t);
        // A callback that returns 0 may have freed its timer.
        const CARD32 again = t->callback(t, now, t->arg);
        if (again) TimerSet(t, 0, again, t->callback, t->arg);
    }
}

}  // namespace x15host

extern "C" {

CARD32 GetTimeInMillis(void) {
    if (!x15host::config().realClock) return x15host::manualClock;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<CARD32>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// Arms the timer (made when null) to call func after millis milliseconds, or
// at the time millis with TimerAbsolute. A millis of 0 only disarms it. With
// TimerForceOld a timer that was armed and is already due fires first.
OsTimerPtr TimerSet(OsTimerPtr timer, int flags, CARD32 millis, OsTimerCallback func, pointer arg) {
    if (!timer) {
        timer = new (std::nothrow) _OsTimerRec{};
        if (!timer) return nullptr;
    } else if (timer->armed) {
        const CARD32 now = GetTimeInMillis();
        const bool fireOld = (flags & TimerForceOld) && x15host::due(timer, now);
        x15host::disarm(timer);
        if (fireOld) timer->callback(timer, now, timer->arg);
    }
    timer->callback = func;
    timer->arg = arg;
    if (!millis) return timer;
    timer->expires = (flags & TimerAbsolute) ? millis : GetTimeInMillis() + millis;
    timer->armed = true;
    x15host::armed().push_back(timer);
    return timer;
}

void TimerCancel(OsTimerPtr timer) {
    if (timer && timer->armed) x15host::disarm(timer);
}

void TimerFree(OsTimerPtr timer) {
    if (!timer) return;
    TimerCancel(timer);
    delete timer;
}

}  // extern "C"
