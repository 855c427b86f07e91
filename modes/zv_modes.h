// SPDX-License-Identifier: MIT
// Mode programming: the register sequence that puts the dongle into one
// display mode, and the clock and timing lists of each mode.
#pragma once

#include <stdint.h>

#include "dongle/zv_driver.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sets pixel_format, bits_per_pixel, frame and mode sizes from the mode table;
 * false (and nothing changed) for an index the table does not know. */
int zvSetModeInfo(zv_device* device, unsigned index);

/* Runs the whole mode-setting sequence, up to the first message that does
 * not reach the dongle. It has no result; how it ended is kept in the
 * device's mode_set_status. */
void zvVgaModeSetting_DDR(zv_device* device, unsigned index);

/* Sends the clock list, pauses, then the timing list of the index's timing
 * group; true when both were sent (a clock list that fails ends it without
 * the pause). reset_pulse counts in its low byte. */
int zvSetVGATiming(zv_device* device, unsigned reset_pulse, unsigned index);

#ifdef __cplusplus
}
#endif
