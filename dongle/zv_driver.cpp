// SPDX-License-Identifier: MIT
#include "dongle/zv_driver.h"

#include <cstdlib>
#include <cstring>

#include "dongle/registers.h"
#include "dongle/zv_log.h"
#include "dongle/zv_transport.h"

extern "C" {
zv_handle* zv_devices = nullptr;
}

namespace {

struct BusPosition {
    struct usb_device* device = nullptr;
    int bus = -1;  // list positions counted from 0, not bus numbers or addresses
    int dev = -1;
};

// Rescans the buses and walks every device in list order with its position.
template <typename Visit>
void forEachDevice(Visit visit) {
    usb_find_busses();
    usb_find_devices();
    int busIndex = 0;
    for (struct usb_bus* bus = usb_get_busses(); bus; bus = bus->next, ++busIndex) {
        int devIndex = 0;
        for (struct usb_device* dev = bus->devices; dev; dev = dev->next, ++devIndex)
            if (!visit(BusPosition{dev, busIndex, devIndex})) return;
    }
}

BusPosition firstDongle() {
    BusPosition found;
    forEachDevice([&found](const BusPosition& p) {
        if (p.device->descriptor.idVendor != zv::kDongleVendor) return true;
        found = p;
        return false;
    });
    return found;
}

void detachKernelDrivers(zv_handle* handle) {
    struct usb_device* dev = handle->usb->dev;
    if (!dev || !dev->config) return;
    const int interfaces = dev->config[0].bNumInterfaces;
    for (int i = 0; i < interfaces; ++i) {
        char driver[128];
        memset(driver, 0, sizeof driver);
        if (usb_get_driver_np(handle->usb->udev, i, driver, sizeof driver - 1) != 0) continue;
        zv_log(ZV_LOG_ERROR, "KVQ: %s: driver (%s) already attached to device\n", "zv_claim_device", driver);
        usb_detach_kernel_driver_np(handle->usb->udev, i);
    }
}

// The registers a freshly claimed dongle starts from, in order; the first
// message that does not reach the dongle ends them (a dongle that does not
// take them would fail, or time out on, every later one as well). The value
// read is not used.
bool writeStartingRegisters(zv_device* device) {
    uint8_t unused = 0;
    return WriteRegisterByte(device, reg::kAccess, reg::kAccessOpen) == ZV_OK &&
           ReadRegisterByte(device, reg::kChipId, &unused) == ZV_OK &&
           WriteRegisterByte(device, reg::kStart6F, reg::kStart6FValue) == ZV_OK &&
           WriteRegisterByte(device, reg::kStart6C, reg::kStart6CValue) == ZV_OK &&
           WriteRegisterByte(device, reg::kStart6D, reg::kStart6DValue) == ZV_OK;
}

// The claim of an open handle; true when the dongle is claimed and took its
// starting registers.
bool claim(zv_handle* handle) {
    if (!handle || !handle->usb || !handle->usb->udev) return false;
    detachKernelDrivers(handle);
    usb_dev_handle* udev = handle->usb->udev;
    usberr = usb_set_configuration(udev, zv::kConfiguration);
    if (usberr < 0) {
        usb_error_grab();
        return false;
    }
    usberr = usb_claim_interface(udev, zv::kInterface);
    if (usberr < 0) {
        usb_error_grab();
        return false;
    }
    handle->claimed = 1;
    if (handle->timeout == 0) handle->timeout = zv::kClaimedTimeoutMs;
    if (!writeStartingRegisters(handle->device)) return false;
    handle->device->overlay_double_buffer = 1;
    handle->device->overlay_toggle = 0;
    return true;
}

// Search, open and claim; the two entry points differ only in their name. A
// dongle that is found but cannot be claimed, or does not take its starting
// registers, is not attached: its handle is closed again and nothing more is
// sent to it.
int findAndClaim(zv_handle* handle, const char* name) {
    if (!handle) return 0;
    const BusPosition dongle = firstDongle();
    if (!dongle.device) return 0;
    zv_log(ZV_LOG_ERROR, "KVQ: %s: a dongle found at %d-%d\n", name, dongle.bus, dongle.dev);
    usb_dev_handle* udev = usb_open(dongle.device);
    if (!udev) return 0;
    // A handle left open by an earlier attach that failed after its claim
    // would keep the interface claimed and make the new claim fail.
    if (handle->usb->udev) usb_close(handle->usb->udev);
    handle->usb->dev = dongle.device;
    handle->usb->udev = udev;
    handle->bus_index = dongle.bus;
    handle->dev_index = dongle.dev;
    if (claim(handle)) return 1;
    usb_close(udev);
    handle->usb->udev = nullptr;
    return 0;
}

void removeFromDevices(zv_handle* handle) {
    for (zv_handle** link = &zv_devices; *link; link = &(*link)->next) {
        if (*link == handle) {
            *link = handle->next;
            return;
        }
    }
}

}  // namespace

extern "C" {

int zv_init(void) {
    usb_init();
    return 0;
}

zv_handle* zv_new_device(void) {
    zv_handle* handle = static_cast<zv_handle*>(malloc(sizeof(zv_handle)));
    zv_device* device = static_cast<zv_device*>(malloc(sizeof(zv_device)));
    zv_usb* usb = static_cast<zv_usb*>(malloc(sizeof(zv_usb)));
    if (!handle || !device || !usb) {
        free(handle);
        free(device);
        free(usb);
        return nullptr;
    }
    memset(device, 0, sizeof *device);
    device->handle = handle;
    usb->dev = nullptr;
    usb->udev = nullptr;
    handle->next = zv_devices;
    // No position until the dongle is found; a fresh record matches none.
    handle->bus_index = -1;
    handle->dev_index = -1;
    handle->claimed = 0;
    handle->timeout = 0;
    handle->usb = usb;
    handle->device = device;
    zv_devices = handle;
    return handle;
}

int zv_find_dongle(zv_handle* handle) { return findAndClaim(handle, "zv_find_dongle"); }

int zv_re_dongle(zv_handle* handle) { return findAndClaim(handle, "zv_re_dongle"); }

void zv_claim_device(zv_handle* handle) { claim(handle); }

void zv_close(zv_handle* handle) {
    if (!handle || !handle->usb || !handle->usb->udev) return;
    WriteRegisterByte(handle->device, reg::kOutput, reg::kOutputStop);
    free(handle->device);
    handle->device = nullptr;
    usb_release_interface(handle->usb->udev, zv::kInterface);
    usb_close(handle->usb->udev);
    removeFromDevices(handle);
    free(handle->usb);
    free(handle);
}

int do_usb_enumerate(void) {
    forEachDevice([](const BusPosition& p) {
        usb_dev_handle* probe = usb_open(p.device);
        if (!probe) return true;
        // Only the libusb device is kept; the probe handle is closed again for
        // every device so nothing stays open behind the records.
        usb_close(probe);
        if (p.device->descriptor.idVendor != zv::kDongleVendor) return true;
        for (zv_handle* h = zv_devices; h; h = h->next) {
            if (h->bus_index == p.bus && h->dev_index == p.dev) {
                h->usb->dev = p.device;
                return true;
            }
        }
        zv_handle* record = zv_new_device();
        if (record) {
            record->usb->dev = p.device;
            record->bus_index = p.bus;
            record->dev_index = p.dev;
        }
        return true;
    });
    return 0;
}

}  // extern "C"

namespace zv {

int busChanges() {
    const int buses = usb_find_busses();
    const int devices = usb_find_devices();
    return (buses > 0 ? buses : 0) + (devices > 0 ? devices : 0);
}

void releaseRecords(zv_handle* handle) {
    if (!handle || (handle->usb && handle->usb->udev)) return;
    removeFromDevices(handle);
    free(handle->device);
    free(handle->usb);
    free(handle);
}

}  // namespace zv
