// SPDX-License-Identifier: MIT
// The emulated bus: devices coming and going, and the libusb bus and device
// records that mirror it after each rescan.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "State.h"

// Head of the bus list that libusb 0.1 clients walk. refreshBuses relinks it from the bus numbers
// in the slots, then refreshDevices hangs the device records of plugged slots under each bus, so
// the two must run in that order. Plugging and unplugging only change slots; clients see the new
// list after the next rescan, while liveSlot rejects outdated records at once.
extern struct usb_bus* usb_busses;

namespace emu::detail {

namespace {

// Descriptors of the dongle: configuration 1, vendor-specific interface 0
// with bulk IN 0x81 and bulk OUT 0x02, 0x03 (high speed, 512-byte packets).
usb_endpoint_descriptor dongleEndpoints[3] = {
    {USB_DT_ENDPOINT_SIZE, USB_DT_ENDPOINT, 0x81, USB_ENDPOINT_TYPE_BULK, 512, 0, 0, 0, nullptr, 0},
    {USB_DT_ENDPOINT_SIZE, USB_DT_ENDPOINT, 0x02, USB_ENDPOINT_TYPE_BULK, 512, 0, 0, 0, nullptr, 0},
    {USB_DT_ENDPOINT_SIZE, USB_DT_ENDPOINT, 0x03, USB_ENDPOINT_TYPE_BULK, 512, 0, 0, 0, nullptr, 0},
};
usb_interface_descriptor dongleAltsetting = {
    USB_DT_INTERFACE_SIZE, USB_DT_INTERFACE, 0, 0, 3, USB_CLASS_VENDOR_SPEC, 0, 0, 0, dongleEndpoints, nullptr, 0};
usb_interface dongleInterface = {&dongleAltsetting, 1};
usb_config_descriptor dongleConfig = {USB_DT_CONFIG_SIZE,
                                      USB_DT_CONFIG,
                                      USB_DT_CONFIG_SIZE + USB_DT_INTERFACE_SIZE + 3 * USB_DT_ENDPOINT_SIZE,
                                      1,
                                      1,
                                      0,
                                      0x80,
                                      250,
                                      &dongleInterface,
                                      nullptr,
                                      0};

// A foreign device: one interface without endpoints.
usb_interface_descriptor foreignAltsetting = {
    USB_DT_INTERFACE_SIZE, USB_DT_INTERFACE, 0, 0, 0, USB_CLASS_VENDOR_SPEC, 0, 0, 0, nullptr, nullptr, 0};
usb_interface foreignInterface = {&foreignAltsetting, 1};
usb_config_descriptor foreignConfig = {USB_DT_CONFIG_SIZE,
                                       USB_DT_CONFIG,
                                       USB_DT_CONFIG_SIZE + USB_DT_INTERFACE_SIZE,
                                       1,
                                       1,
                                       0,
                                       0x80,
                                       50,
                                       &foreignInterface,
                                       nullptr,
                                       0};

usb_bus* busRecord(State& s, int number) {
    for (usb_bus* b : s.busRecords)
        if (int(b->location) == number) return b;
    return nullptr;
}

struct usb_device* newDeviceRecord(State& s, Slot& slot, usb_bus* bus) {
    auto* box = new DeviceRecord{};
    struct usb_device& d = box->device;
    box->slot = &slot;
    box->epoch = s.epoch;
    box->generation = slot.generation;
    std::snprintf(d.filename, sizeof d.filename, "%03d", slot.address);
    d.bus = bus;
    usb_device_descriptor& dd = d.descriptor;
    dd.bLength = USB_DT_DEVICE_SIZE;
    dd.bDescriptorType = USB_DT_DEVICE;
    dd.bcdUSB = 0x0200;
    dd.bMaxPacketSize0 = 64;
    dd.idVendor = slot.options.vendor;
    dd.idProduct = slot.options.product;
    dd.bcdDevice = 0x0100;
    dd.bNumConfigurations = 1;
    d.config = slot.model ? &dongleConfig : &foreignConfig;
    d.devnum = uint8_t(slot.address);
    s.deviceRecords.insert(box);
    return &d;
}

}  // namespace

State& state() {
    static State* s = [] {
        auto* created = new State;  // never destroyed: handles and threads may outlive exit handlers
        applyEnvironmentSettings(*created);
        return created;
    }();
    return *s;
}

DeviceRecord* deviceRecord(State& s, struct usb_device* dev) {
    auto* box = reinterpret_cast<DeviceRecord*>(dev);
    return s.deviceRecords.count(box) ? box : nullptr;
}

Slot* liveSlot(State& s, struct usb_device* dev) {
    DeviceRecord* box = deviceRecord(s, dev);
    if (!box || box->epoch != s.epoch || !box->slot->plugged || box->generation != box->slot->generation)
        return nullptr;
    return box->slot;
}

Slot* findSlot(State& s, DeviceId id) {
    for (auto& slot : s.slots)
        if (slot->id == id) return slot.get();
    return nullptr;
}

Slot* firstDongleSlot(State& s) {
    for (auto& slot : s.slots)
        if (slot->model) return slot.get();
    return nullptr;
}

Slot& plugSlot(State& s, const DeviceOptions& options) {
    auto slot = std::make_unique<Slot>();
    slot->id = int(s.slots.size()) + 1;
    slot->options = options;
    if (options.dongle) slot->model = std::make_unique<DongleModel>();
    slot->plugged = true;
    slot->address = s.nextAddress++;
    s.slots.push_back(std::move(slot));
    return *s.slots.back();
}

void unplugSlot(Slot& slot) {
    if (!slot.plugged) return;
    slot.plugged = false;
    ++slot.generation;
    slot.record = nullptr;
}

void replugSlot(State& s, Slot& slot) {
    unplugSlot(slot);
    slot.plugged = true;
    slot.address = s.nextAddress++;
    slot.kernelDriver = slot.kernelDriverOnPlug;
    if (slot.model) slot.model->powerUp();
}

void resetState(State& s) {
    ++s.epoch;
    s.slots.clear();
    s.nextAddress = 2;
    s.faultsFired = 0;
    s.log.clear();
    s.logBytes = 0;
    s.logDropped = 0;
    s.logBudget = 64u << 20;
    s.pcap.close();
    s.wire = Wire{};
    s.wireTimeNs = 0;
    s.wireClock = WireClock{};
    s.traffic = Traffic{};
    s.lastErrno = 0;
    s.lastErrorText = "No error";
}

int refreshBuses(State& s) {
    std::map<int, usb_bus*> numbers;
    numbers[1] = nullptr;  // the root bus is always there
    for (auto& slot : s.slots) numbers[slot->options.bus] = nullptr;
    int added = 0;
    for (auto& [number, record] : numbers) {
        record = busRecord(s, number);
        if (record) continue;
        record = new usb_bus{};
        std::snprintf(record->dirname, sizeof record->dirname, "%03d", number);
        record->location = uint32_t(number);
        s.busRecords.push_back(record);
        ++added;
    }
    // Buses never leave; the list is kept in bus number order.
    usb_bus* prev = nullptr;
    usb_busses = nullptr;
    for (auto& [number, record] : numbers) {
        record->prev = prev;
        record->next = nullptr;
        if (prev)
            prev->next = record;
        else
            usb_busses = record;
        prev = record;
    }
    return added;
}

int refreshDevices(State& s) {
    int changes = 0;
    for (usb_bus* bus = usb_busses; bus; bus = bus->next) {
        std::set<struct usb_device*> kept;
        struct usb_device* prev = nullptr;
        struct usb_device* head = nullptr;
        for (auto& slot : s.slots) {
            if (!slot->plugged || slot->options.bus != int(bus->location)) continue;
            if (!slot->record) {
                slot->record = newDeviceRecord(s, *slot, bus);
                ++changes;
            }
            struct usb_device* d = slot->record;
            kept.insert(d);
            d->prev = prev;
            d->next = nullptr;
            if (prev)
                prev->next = d;
            else
                head = d;
            prev = d;
        }
        for (struct usb_device* d = bus->devices; d;) {  // records of devices that left
            struct usb_device* next = d->next;
            if (!kept.count(d)) ++changes;
            d = next;
        }
        bus->devices = head;
    }
    return changes;
}

// As libusb 0.1 on Linux, a failed call also leaves errno set.
void setError(State& s, int negativeErrno) {
    s.lastErrno = -negativeErrno;
    s.lastErrorText = std::strerror(-negativeErrno);
    errno = -negativeErrno;
}

}  // namespace emu::detail
