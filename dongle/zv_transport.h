// SPDX-License-Identifier: MIT
// The lowest layer of the dongle driver: bulk transfers on the dongle's
// endpoints, single register access, prepared messages, the EDID read and the
// record of the last USB error.
#pragma once

#include <stdint.h>

#include "dongle/zv_driver.h"

/* Result codes of the driver. */
enum {
    ZV_OK = 0,
    ZV_ERR_NOT_CLAIMED = 18, /* device not claimed or its handle closed */
    ZV_ERR_USB = 20          /* a USB transfer failed, or an argument was refused */
};

#ifdef __cplusplus
extern "C" {
#endif

/* What the last bulk transfer, usb_set_configuration or usb_claim_interface
 * returned: a byte count or 0 on success, a negative code on failure. */
extern int usberr;

/* Writes length bytes of data to a bulk OUT endpoint in calls of at most
 * 65536 bytes. The arguments marked unused are kept for callers' sake. */
int sisusb_send_bulk_msg(zv_device* device, int endpoint, int length, void* unused4, const void* data, int unused6,
                         int* unused7, unsigned unused8, int unused9);
/* Writes length bytes to a bulk OUT endpoint in one libusb call. */
int zvSendStreamCall(zv_device* device, int endpoint, const void* data, int length);
/* Reads length bytes from the bulk IN endpoint (1, address 0x81) into data. */
int sisusb_recv_bulk_msg(zv_device* device, int endpoint, int length, void* data, int unused5, int* unused6,
                         unsigned unused7);

/* Reads one register of the 16-bit register space into *value; on failure
 * *value is left as it was. */
int ReadRegisterByte(zv_device* device, uint32_t address, uint8_t* value);
/* Writes the low byte of value to a 16-bit register address. */
int WriteRegisterByte(zv_device* device, uint32_t address, uint32_t value);
/* Sends a prepared message. The fourth argument is not used (1 marks data
 * that follow a transfer header). */
int SendBlockCommand(zv_device* device, int endpoint, const void* data, int unused4, int length);
/* Reads the monitor's 512-byte EDID block; buffer must hold length >= 512
 * bytes, otherwise nothing is sent and the result is 20. */
int zvReadEDID(zv_device* device, uint8_t* buffer, int length);
/* Takes libusb's text for its last error, keeps a copy, logs it; returns 20. */
int usb_error_grab(void);

#ifdef __cplusplus
}
#endif
