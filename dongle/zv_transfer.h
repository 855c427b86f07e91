// SPDX-License-Identifier: MIT
// Pixels into the dongle's memory: block transfers into the frame, the
// zero-filled frame clear, and the double-buffered overlay picture.
#pragma once

#include <stdint.h>

#include "dongle/zv_driver.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sends a transfer header and then the data in pieces of at most 1 MiB.
 * Target address = y x pitch + x x 3. A length of 0 means source width x
 * source height x bytes per pixel of the format; null data sends the header
 * only. Returns 0 or the transport's error code. */
int zvTransferBlock(zv_device* device, int src_width, int src_height, int dst_width, int dst_height, int pixel_format,
                    int unused7, int x, int y, int pitch, int scale_x, int scale_y, const void* data, int unused14,
                    int length);

/* The same header with scale factors (2, 4, 8, anything else 1:1), followed by
 * zero bytes unless header_only is set. Returns 1 for success, 0 for failure. */
int zvTransferBlockData(zv_device* device, int src_width, int src_height, int dst_width, int dst_height,
                        int pixel_format, int unused7, int x, int y, int pitch, int factor_x, int factor_y,
                        int header_only, int unused14, int length);

/* Sends one transfer header for the given byte address. */
int zvZorvek_VGA_TX_Cmd(zv_device* device, uint32_t address, int src_width, int src_height, int dst_width,
                        int dst_height, int scale_x, int scale_y, int pixel_format, int length);

/* The header zvZorvek_VGA_TX_Cmd sends, written to bytes
 * (wire::kTransferHeaderSize of them). */
void zvTransferHeaderBytes(uint8_t* bytes, uint32_t address, int src_width, int src_height, int dst_width,
                           int dst_height, int scale_x, int scale_y, int pixel_format, int length);

/* The header zvTransferBlock sends for the whole source rectangle (a length of
 * 0), written to bytes; returns the length of the data it announces. */
int zvTransferBlockHeader(uint8_t* bytes, int src_width, int src_height, int dst_width, int dst_height,
                          int pixel_format, int x, int y, int pitch, int scale_x, int scale_y);

/* Sends one piece of data after a header. Length 0 returns 0; null data with a
 * non-zero length returns that length; in both cases nothing is sent. */
int zvZorvek_VGA_TX_Data(zv_device* device, int length, const void* data);

/* Sends the overlay register list: window, buffer start (in 4-byte units;
 * buffer 0 or 1, any other value leaves the start alone) and the keys (three
 * bytes each, or null). */
int zvZorvek_VGA_Overlay_Cmd(zv_device* device, uint32_t start, int left, int top, int right, int bottom,
                             const uint8_t* second_key, const uint8_t* color_key, int buffer);

/* Shows the picture of the device's request fields in the overlay. 0 for
 * success. */
int zvDoOverlay(zv_device* device);

#ifdef __cplusplus
}
#endif
