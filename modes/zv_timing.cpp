// SPDX-License-Identifier: MIT
#include "dongle/wire.h"
#include "dongle/zv_sleep.h"
#include "dongle/zv_transport.h"
#include "modes/zv_mode_lists.h"
#include "modes/zv_modes.h"

extern "C" int zvSetVGATiming(zv_device *device, unsigned reset_pulse, unsigned index) {
  const modes::TimingGroup *group = modes::findTimingGroup(index);
  if (!group) return 0;
  uint8_t list[modes::kTimingListWithPulseSize];
  int length = modes::putClockList(list, *group);
  // Both lists set the mode: the result fails when either did not reach
  // the dongle. The timing list goes out after a failed clock list all the
  // same, as the dongle expects both.
  const bool clock = SendBlockCommand(device, wire::kRegisterEndpoint, list, 0, length) == ZV_OK;
  zv::sleepMicroseconds(group->pauseMs * 1000u);
  length = modes::putTimingList(list, *group, (reset_pulse & 0xFF) != 0);
  const bool timing = SendBlockCommand(device, wire::kRegisterEndpoint, list, 0, length) == ZV_OK;
  return clock && timing;
}
