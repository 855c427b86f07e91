// SPDX-License-Identifier: MIT
// The single entry point through which the dongle object asks the driver for
// work: set a mode, write pixels, show an overlay picture, read the EDID.
#pragma once

#include <stdint.h>

#include "dongle/zv_driver.h"

/* Command codes (first byte of zv_command). */
enum { RVCMD_SETMODE = 9, RVCMD_TRANSFER = 13, RVCMD_OVERLAY = 15, RVCMD_READEDID = 20, RVCMD_BLANK = 21 };

/* Overlay pixel format that switches the overlay off. */
#define RVCMD_OVERLAY_OFF 0xFFFF

#ifdef __cplusplus
extern "C" {
#endif

/* An 8-bit command code and eleven words; word 8 is a pointer. Which words
 * a command reads:
 *   word  SETMODE     TRANSFER         OVERLAY            READEDID
 *   1     mode index  target width     window width
 *   2                 target height    window height
 *   3                 x                x of the window
 *   4                 y                y of the window
 *   5                 source width     pixel format (4 YUY2, 3 16-bit, 0xFFFF off)
 *   6                 source height    source width
 *   7                                  source height
 *   8                 source pixels    source pixels      512-byte destination
 *   9                                  colour key (low three bytes)
 *   10                horizontal scale horizontal scale
 *   11                vertical scale   vertical scale
 * Scales are source / target x 16384. */
typedef struct zv_command {
    uint8_t cmd;
    int32_t word1;
    int32_t word2;
    int32_t word3;
    int32_t word4;
    int32_t word5;
    int32_t word6;
    int32_t word7;
    void* data; /* word 8 */
    int32_t word9;
    int32_t word10;
    int32_t word11;
} zv_command;

/* 0 for success, -1 for failure. request is 0; any other request does
 * nothing and fails. A mode set that did not complete fails. */
int zv_ioctl(zv_handle* handle, unsigned long request, zv_command* command);

#ifdef __cplusplus
}

// What zv_ioctl puts on the data endpoint for a TRANSFER command before its
// pixels: the header is written to header (wire::kTransferHeaderSize bytes)
// and the length of the pixels that follow it is returned (none follow when
// the command has no data). The device's request fields are set as zv_ioctl
// sets them.
int zvTransferCommandHeader(zv_device* device, const zv_command& command, uint8_t* header);

// Commands filled for their callers.
inline zv_command zvSetModeCommand(unsigned mode_index) {
    zv_command c{};
    c.cmd = RVCMD_SETMODE;
    c.word1 = int32_t(mode_index);
    return c;
}

// A 1:1 transfer of a packed w x h rectangle to (x, y) on the dongle.
inline zv_command zvTransferCommand(int x, int y, int w, int h, const void* pixels) {
    zv_command c{};
    c.cmd = RVCMD_TRANSFER;
    c.word1 = w;
    c.word2 = h;
    c.word3 = x;
    c.word4 = y;
    c.word5 = w;
    c.word6 = h;
    c.data = const_cast<void*>(pixels);
    c.word10 = 0x4000;
    c.word11 = 0x4000;
    return c;
}

inline zv_command zvOverlayCommand(int x, int y, int window_w, int window_h, int format, int src_w, int src_h,
                                   const void* pixels, int color_key, int scale_x, int scale_y) {
    zv_command c{};
    c.cmd = RVCMD_OVERLAY;
    c.word1 = window_w;
    c.word2 = window_h;
    c.word3 = x;
    c.word4 = y;
    c.word5 = format;
    c.word6 = src_w;
    c.word7 = src_h;
    c.data = const_cast<void*>(pixels);
    c.word9 = color_key;
    c.word10 = scale_x;
    c.word11 = scale_y;
    return c;
}

inline zv_command zvReadEdidCommand(uint8_t* destination512) {
    zv_command c{};
    c.cmd = RVCMD_READEDID;
    c.data = destination512;
    return c;
}
#endif
