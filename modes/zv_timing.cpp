// SPDX-License-Identifier: MIT
#include "dongle/wire.h"
#include "dongle/zv_sleep.h"
#include "dongle/zv_transport.h"
#include "modes/zv_mode_lists.h"
#include "modes/zv_modes.h"

extern "C" int zvSetVGATiming(zv_device* device, unsigned reset_pulse, unsigned index) {
    const modes::TimingGroup* group = modes::findTimingGroup(index);
    if (!group) return 0;
    uint8_t list[modes::kTimingListWithPulseSize];
    int length = modes::putClockList(list, *group);
    // Both lists set the mode. A clock list that does not reach the dongle
    // ends the setting at once: no pause, no timing list.
    if (SendBlockCommand(device, wire::kRegisterEndpoint, list, 0, length) != ZV_OK) return 0;
    zv::sleepMicroseconds(group->pauseMs * 1000u);
    length = modes::putTimingList(list, *group, (reset_pulse & 0xFF) != 0);
    return SendBlockCommand(device, wire::kRegisterEndpoint, list, 0, length) == ZV_OK;
}
