// SPDX-License-Identifier: MIT
// Scheduled faults of one device.
#pragma once

#include <cstddef>
#include <cstdint>

#include "State.h"

namespace emu::detail {

struct FaultHit {
    bool hit = false;
    size_t delivered = 0;  // bytes that get through before the fault
    FaultAction action = FaultAction::Error;
    int error = 0;  // the call's result
};

// The address a fault's endpoint number stands for (1 is the IN endpoint 0x81).
uint8_t endpointAddress(int endpoint);

// Decides how a bulk call of `size` bytes on `endpoint` fares and consumes
// the counts of the device's faults accordingly.
FaultHit checkFaults(State& s, Slot& slot, uint8_t endpoint, size_t size);

void scheduleFault(Slot& slot, const Fault& fault);

}  // namespace emu::detail
