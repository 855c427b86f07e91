// SPDX-License-Identifier: MIT
#include "dongle/zv_transport.h"

#include <cstdlib>
#include <cstring>

#include "dongle/wire.h"
#include "dongle/zv_log.h"

extern "C" {
int usberr = 0;
}

namespace {

// The module's own copy of libusb's last error text, or null.
char* zv_last_error = nullptr;

// The open handle of a claimed device, or null when nothing may be moved.
usb_dev_handle* claimedHandle(const zv_device* device) {
    if (!device || !device->handle || !device->handle->claimed || !device->handle->usb) return nullptr;
    return device->handle->usb->udev;
}

// Moves length bytes in libusb calls of at most callBytes bytes. A short
// transfer counts as complete: the next chunk starts after the full chunk.
template <typename Bytes, typename BulkCall>
int transferInChunks(zv_device* device, int length, Bytes* data, BulkCall bulk, int callBytes = wire::kUsbChunk) {
    usb_dev_handle* udev = claimedHandle(device);
    if (!udev) return ZV_ERR_NOT_CLAIMED;
    const int timeout = device->handle->timeout;
    while (length > 0) {
        const int chunk = length < callBytes ? length : callBytes;
        usberr = bulk(udev, data, chunk, timeout);
        if (usberr < 0) return usb_error_grab();
        data += chunk;
        length -= chunk;
    }
    return ZV_OK;
}

// libusb's bulk write to an OUT endpoint, as transferInChunks calls it.
auto writesTo(int endpoint) {
    return [endpoint](usb_dev_handle* udev, const char* bytes, int size, int timeout) {
        return usb_bulk_write(udev, endpoint, bytes, size, timeout);
    };
}

}  // namespace

extern "C" {

int sisusb_send_bulk_msg(zv_device* device, int endpoint, int length, void*, const void* data, int, int*, unsigned,
                         int) {
    return transferInChunks(device, length, static_cast<const char*>(data), writesTo(endpoint));
}

int zvSendStreamCall(zv_device* device, int endpoint, const void* data, int length) {
    return transferInChunks(device, length, static_cast<const char*>(data), writesTo(endpoint), length);
}

int sisusb_recv_bulk_msg(zv_device* device, int endpoint, int length, void* data, int, int*, unsigned) {
    const int address = endpoint | 0x80;  // IN direction
    return transferInChunks(device, length, static_cast<char*>(data),
                            [address](usb_dev_handle* udev, char* bytes, int size, int timeout) {
                                return usb_bulk_read(udev, address, bytes, size, timeout);
                            });
}

int SendBlockCommand(zv_device* device, int endpoint, const void* data, int, int length) {
    int scratch = 0;
    return sisusb_send_bulk_msg(device, endpoint, length, nullptr, data, 0, &scratch, 0, 0);
}

int ReadRegisterByte(zv_device* device, uint32_t address, uint8_t* value) {
    uint8_t request[wire::kRegisterReadSize];
    wire::putRegisterRead(request, uint16_t(address));
    const int rc = SendBlockCommand(device, wire::kRegisterEndpoint, request, 0, sizeof request);
    if (rc != ZV_OK) return rc;
    int scratch = 0;
    return sisusb_recv_bulk_msg(device, wire::kInEndpoint, 1, value, 0, &scratch, 0);
}

int WriteRegisterByte(zv_device* device, uint32_t address, uint32_t value) {
    uint8_t message[wire::kRegisterWriteSize];
    wire::putRegisterWrite(message, uint16_t(address), uint8_t(value));
    return SendBlockCommand(device, wire::kRegisterEndpoint, message, 0, sizeof message);
}

int zvReadEDID(zv_device* device, uint8_t* buffer, int length) {
    // The answer is always the whole 512-byte block, so a buffer that cannot
    // take it is refused before the request goes out: no answer is left
    // waiting on the IN endpoint.
    if (!buffer || length < wire::kEdidSize) return ZV_ERR_USB;
    uint8_t request[wire::kEdidRequestSize];
    wire::putEdidRequest(request);
    const int rc = SendBlockCommand(device, wire::kRegisterEndpoint, request, 0, sizeof request);
    if (rc != ZV_OK) return rc;
    int scratch = 0;
    return sisusb_recv_bulk_msg(device, wire::kInEndpoint, wire::kEdidSize, buffer, 0, &scratch, 0);
}

int usb_error_grab(void) {
    const char* text = usb_strerror();
    free(zv_last_error);
    zv_last_error = nullptr;
    if (!text) return ZV_ERR_USB;
    zv_last_error = strdup(text);
    zv_log(ZV_LOG_ERROR, "KVQ: %s: %s\n", "usb_error_grab", text);
    return ZV_ERR_USB;
}

}  // extern "C"
