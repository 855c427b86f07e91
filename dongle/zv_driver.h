// SPDX-License-Identifier: MIT
// The dongle driver's records for one dongle, and its discovery, claim and
// release on the USB buses (libusb 0.1).
#pragma once

#include <stdint.h>
#include <usb.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct zv_handle zv_handle;
typedef struct zv_usb zv_usb;
typedef struct zv_device zv_device;

/* The USB-side record of one dongle. */
struct zv_handle {
    zv_handle* next; /* next record of zv_devices */
    int bus_index;   /* position of the dongle's bus in libusb's bus list, from 0; -1 until found */
    int dev_index;   /* position of the dongle in its bus's device list, from 0; -1 until found */
    int claimed;     /* 1 once a claim succeeded; the transport moves no data before */
    int timeout;     /* time-out of each bulk transfer in ms: 0 at creation, 10000 after the claim */
    zv_usb* usb;
    zv_device* device;
};

/* The libusb binding. */
struct zv_usb {
    struct usb_device* dev; /* the dongle as found on the bus; null until found */
    usb_dev_handle* udev;   /* the open handle; null while the dongle is closed */
};

/* How the last mode set on a device ended (mode_set_status). */
enum {
    ZV_MODE_SET_DONE = 0,       /* completed, or no mode set yet */
    ZV_MODE_SET_INCOMPLETE = 1, /* a message of the sequence did not reach the dongle */
    ZV_MODE_SET_IMPOSSIBLE = 2  /* the index names no mode or no timing: it can never be set */
};

/* The device context: first argument of every transport, transfer and mode
 * function. Zero-filled at creation. */
struct zv_device {
    int mode_height;
    int mode_width;
    int frame_height;
    int frame_width;
    int bits_per_pixel;
    int pixel_format;          /* pixel format code of the frame memory */
    int overlay_double_buffer; /* 1 after the claim: pictures alternate between the overlay buffers */
    uint8_t overlay_toggle;    /* overlay buffer of the next picture, 0 or 1 */
    int req_dst_width;
    int req_dst_height;
    int req_x;
    int req_y;
    int req_format;
    int req_src_width;
    int req_src_height;
    void* req_data;
    int req_color_key;
    int req_scale_x;
    int req_scale_y;
    zv_handle* handle;   /* back pointer */
    int mode_set_status; /* ZV_MODE_SET_*: how the last mode set ended */
};

/* Every record zv_new_device made, newest first. */
extern zv_handle* zv_devices;

int zv_init(void);
zv_handle* zv_new_device(void);
/* Finds the first dongle, opens and claims it: 1 when it is claimed and took
 * its starting registers, else 0 with its handle closed again. */
int zv_find_dongle(zv_handle* handle);
int zv_re_dongle(zv_handle* handle);
/* Claims an open handle: kernel drivers detached, configuration 1, interface
 * 0 (claimed is 1 from then on), then the starting registers up to the first
 * that fails. */
void zv_claim_device(zv_handle* handle);
void zv_close(zv_handle* handle);
int do_usb_enumerate(void);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
namespace zv {
// USB identity of the dongle: any product of this vendor.
constexpr uint16_t kDongleVendor = 0x0711;
constexpr int kConfiguration = 1;
constexpr int kInterface = 0;
constexpr int kClaimedTimeoutMs = 10000;

// Rescans the buses; the number of devices and buses that came or went
// since the last scan (of any kind). Nothing is opened.
int busChanges();

// Frees the records of a dongle whose USB handle is already closed (never
// found, or lost): zv_close leaves those alone, and there is nothing to send.
void releaseRecords(zv_handle* handle);
}  // namespace zv
#endif
