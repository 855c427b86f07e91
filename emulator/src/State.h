// SPDX-License-Identifier: MIT
// The emulator's whole state: the bus with its devices, the libusb records
// handed out to the driver, open handles, faults, the traffic log, the
// capture and the wire settings. One lock guards all of it.
#pragma once

#include <usb.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "DongleModel.h"
#include "Pcap.h"
#include "emu/Emulator.h"

namespace emu::detail {

struct ScheduledFault {
    Fault fault;
    uint64_t left = 0;  // calls or bytes still to let through
    bool fired = false;
};

struct Slot {
    DeviceId id = 0;
    DeviceOptions options;
    bool plugged = false;
    int address = 0;
    uint64_t generation = 0;             // bumped at every unplug: older handles are stale
    std::unique_ptr<DongleModel> model;  // null for a foreign device

    // Lasting faults.
    bool openFails = false;
    std::string kernelDriverOnPlug;  // bound again at every plug
    std::string kernelDriver;        // bound now
    int setConfigurationError = 0;
    int claimError = 0;
    std::vector<ScheduledFault> faults;

    struct usb_device* record = nullptr;  // listed by usb_find_devices while plugged
};

// A libusb device record with what the emulator knows about it. `device`
// comes first so the driver's usb_device pointer leads back here.
struct DeviceRecord {
    struct usb_device device;
    Slot* slot;
    uint64_t epoch;
    uint64_t generation;
};

}  // namespace emu::detail

// libusb's opaque handle.
struct usb_dev_handle {
    emu::detail::Slot* slot;
    uint64_t epoch;       // emulator reset count at open
    uint64_t generation;  // slot generation at open
    struct usb_device* device;
    bool claimed;  // interface 0
    emu::DeviceId id;
};

namespace emu::detail {

struct State {
    std::mutex lock;
    uint64_t epoch = 0;  // bumped by reset(): every older handle is stale
    std::vector<std::unique_ptr<Slot>> slots;
    int nextAddress = 2;

    // libusb records. They are never freed: the driver may keep pointers to
    // devices that have left the bus.
    std::vector<usb_bus*> busRecords;
    std::set<DeviceRecord*> deviceRecords;
    std::set<usb_dev_handle*> handles;

    // Last libusb error, for usb_strerror.
    int lastErrno = 0;
    std::string lastErrorText = "No error";

    uint64_t faultsFired = 0;

    std::deque<TransferRecord> log;
    uint64_t logBytes = 0;
    uint64_t logBudget = 64u << 20;
    uint64_t logDropped = 0;

    PcapWriter pcap;
    uint64_t urbId = 0;

    Wire wire;
    uint64_t wireTimeNs = 0;
    WireClock wireClock;  // the usb2 wire's deadlines
    Traffic traffic;

    bool environmentStarted = false;  // file, socket and exit effects, at the first usb_init
};

// The state, created at first use with the devices, faults and wire settings
// of the environment.
State& state();
void applyEnvironmentSettings(State& s);
void startEnvironmentEffects(State& s);  // at the first usb_init

Slot* findSlot(State& s, DeviceId id);
DeviceRecord* deviceRecord(State& s, struct usb_device* dev);  // null for a pointer not handed out
Slot* liveSlot(State& s, struct usb_device* dev);              // null unless the device is still there
Slot* firstDongleSlot(State& s);
Slot& plugSlot(State& s, const DeviceOptions& options);
void unplugSlot(Slot& slot);
void replugSlot(State& s, Slot& slot);
void resetState(State& s);

// usb_find_busses / usb_find_devices.
int refreshBuses(State& s);
int refreshDevices(State& s);

// Records a failure for usb_strerror, which reports the errno text.
void setError(State& s, int negativeErrno);

// Drops the oldest log records until the log fits its budget.
void trimLog(State& s);

// CLOCK_MONOTONIC in nanoseconds, and a sleep to such a time.
uint64_t monotonicNs();
void sleepUntil(uint64_t deadlineNs);

// Text syntax of devices, faults and wire settings (environment and control).
bool applyDevices(State& s, const std::string& text, std::string* error);
bool applyFaults(State& s, const std::string& text, std::string* error);
bool applyWire(State& s, const std::string& text, std::string* error);

}  // namespace emu::detail
