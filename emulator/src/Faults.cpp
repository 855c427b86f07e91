// SPDX-License-Identifier: MIT
// Scheduled faults: which bulk call they hit and how much of it gets through.
#include "Faults.h"

#include <algorithm>

namespace emu::detail {

// Decides whether a scheduled fault strikes a bulk call and how many bytes pass before it.
// checkFaults picks the fault that strikes earliest, charges the call to the other counters and
// then retires the winner unless it is sticky. scheduleFault adds faults with their full count.
uint8_t endpointAddress(int endpoint) { return uint8_t(endpoint == 1 ? 0x81 : endpoint); }

FaultHit checkFaults(State& s, Slot& slot, uint8_t endpoint, size_t size) {
    FaultHit best;
    ScheduledFault* winner = nullptr;
    for (ScheduledFault& f : slot.faults) {
        if (f.fault.endpoint && endpointAddress(f.fault.endpoint) != endpoint) continue;
        size_t at;
        if (f.fired)
            at = 0;  // a sticky fault hits every later call at once
        else if (f.fault.trigger == FaultTrigger::Calls) {
            if (f.left) continue;
            at = 0;
        } else {
            if (f.left >= size) continue;
            at = size_t(f.left);
        }
        if (!winner || at < best.delivered) {
            winner = &f;
            best.delivered = at;
        }
    }
    size_t through = winner ? best.delivered : size;
    for (ScheduledFault& f : slot.faults) {
        if (&f == winner || f.fired) continue;
        if (f.fault.endpoint && endpointAddress(f.fault.endpoint) != endpoint) continue;
        if (f.fault.trigger == FaultTrigger::Calls)
            f.left -= f.left ? 1 : 0;
        else
            f.left -= std::min<uint64_t>(f.left, through);
    }
    if (!winner) return best;
    best.hit = true;
    best.action = winner->fault.action;
    best.error = winner->fault.action == FaultAction::Unplug    ? -ENODEV
                 : winner->fault.action == FaultAction::Timeout ? -ETIMEDOUT
                                                                : winner->fault.error;
    ++s.faultsFired;
    if (winner->fault.sticky)
        winner->fired = true;
    else
        slot.faults.erase(slot.faults.begin() + (winner - slot.faults.data()));
    return best;
}

void scheduleFault(Slot& slot, const Fault& fault) {
    ScheduledFault f;
    f.fault = fault;
    f.left = fault.count;
    slot.faults.push_back(f);
}

}  // namespace emu::detail
