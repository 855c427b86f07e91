// SPDX-License-Identifier: MIT
// The libusb 0.1 stand-in: every function of the libusb 0.1 interface,
// answered by the emulated bus instead of the kernel. Results follow libusb
// 0.1 on Linux: byte counts or 0 on success, negative errno values on
// failure, usb_strerror gives the text of the last failure.
#include <time.h>

#include <cstring>

#include "Faults.h"
#include "State.h"

using namespace emu;
using namespace emu::detail;

// Answers the libusb 0.1 calls from one shared State, guarded by its lock. A device call first
// checks that the handle is known and then that its device is still on the bus; only then does it
// act. Bulk calls pass on through the claim check, the fault schedule and the dongle model to the
// transfer log, while most other device calls go through onDevice. Failures leave their text for
// usb_strerror.
struct usb_bus* usb_busses = nullptr;

namespace {

using Guard = std::lock_guard<std::mutex>;

int fail(State& s, int negativeErrno) {
    setError(s, negativeErrno);
    return negativeErrno;
}

// Looks only at the pointer's value, so a closed handle is refused without being read. This has to
// come before liveSlot, which reads the handle.
bool known(State& s, usb_dev_handle* h) { return h && s.handles.count(h); }

// The handle's device, or null when it left the bus (or the emulator was
// reset) since the handle was opened.
Slot* liveSlot(State& s, usb_dev_handle* h) {
    if (h->epoch != s.epoch) return nullptr;
    if (!h->slot->plugged || h->generation != h->slot->generation) return nullptr;
    return h->slot;
}

bool claimedByOther(State& s, usb_dev_handle* h) {
    for (usb_dev_handle* other : s.handles)
        if (other != h && other->claimed && other->epoch == s.epoch && other->slot == h->slot &&
            other->generation == h->generation)
            return true;
    return false;
}

bool dongleEndpoint(uint8_t address, bool in) { return in ? address == 0x81 : address == 2 || address == 3; }

void logTransfer(State& s, usb_dev_handle* h, uint8_t ep, bool in, int requested, int result, const uint8_t* data,
                 size_t length) {
    if (s.pcap.isOpen()) {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        const struct usb_device* d = h->device;
        UsbmonEvent e{++s.urbId,           ep,
                      d->devnum,           uint16_t(d->bus ? d->bus->location : 0),
                      int64_t(now.tv_sec), int32_t(now.tv_nsec / 1000)};
        s.pcap.bulk(e, in, requested, result, data, length);
    }
    if (s.logBudget == 0) return;
    TransferRecord r;
    r.device = h->id;
    r.endpoint = ep;
    r.direction = in ? Direction::In : Direction::Out;
    r.requested = requested;
    r.result = result;
    if (length) r.data.assign(data, data + length);
    s.logBytes += r.data.size();
    s.log.push_back(std::move(r));
    trimLog(s);
}

// Wire time of the bytes moved: whole 512-byte packets, a zero-length one
// counting as one.
uint64_t wireNs(const Wire& w, size_t bytes) {
    uint64_t packets = bytes ? (bytes + 511) / 512 : 1;
    return uint64_t(double(packets) * 512.0 / w.bytesPerSecond * 1e9);
}

// One bulk call under the lock. What the caller must wait afterwards: until
// `deadlineNs` on the usb2 wire, then `sleepNs`.
int bulkLocked(State& s, usb_dev_handle* h, uint8_t ep, bool in, uint8_t* buffer, int size, int timeoutMs,
               uint64_t* deadlineNs, uint64_t* sleepNs) {
    if (!known(s, h) || size < 0 || (!buffer && size > 0)) return fail(s, -EINVAL);
    Slot* slot = liveSlot(s, h);
    int result;
    size_t moved = 0;
    if (!slot)
        result = -ENODEV;
    else if (!slot->model || !dongleEndpoint(ep, in))
        result = -ENOENT;
    // As strict as the device: a handle that holds no claim on interface 0
    // moves nothing (busy when someone else holds it).
    else if (!h->claimed)
        result = !slot->kernelDriver.empty() || claimedByOther(s, h) ? -EBUSY : -EPERM;
    else {
        FaultHit hit = checkFaults(s, *slot, ep, size_t(size));
        size_t allowed = hit.hit ? hit.delivered : size_t(size);
        DongleModel& model = *slot->model;
        if (in) {
            moved = model.answer(buffer, allowed);
        } else {
            model.setDecodeData(!s.wire.nullSink);
            model.receive(ep, buffer, allowed);
            moved = allowed;
        }
        if (hit.hit) {
            if (hit.action == FaultAction::Unplug) unplugSlot(*slot);
            result = hit.error;
        } else if (in && moved == 0 && size > 0) {
            result = -ETIMEDOUT;  // nothing to answer: the device NAKs until the time-out
        } else {
            result = in ? int(moved) : size;
        }
        ++s.traffic.calls;
        s.traffic.bytes += moved;
        if (s.wire.usb2) {
            uint64_t ns = usb2CallNs(s.wire.callLatencyUs, moved, s.wire.bytesPerSecond);
            s.wireTimeNs += ns;
            *deadlineNs = startWireCall(s.wireClock, monotonicNs(), ns);
        } else if (s.wire.timed) {
            uint64_t ns = wireNs(s.wire, moved);
            s.wireTimeNs += ns;
            if (s.wire.sleep) *sleepNs = ns;
        }
    }
    if (result == -ETIMEDOUT && timeoutMs > 0) *sleepNs += uint64_t(double(timeoutMs) * s.wire.timeoutScale * 1e6);
    if (result < 0) setError(s, result);
    if (in)
        logTransfer(s, h, ep, true, size, result, buffer, result > 0 ? size_t(result) : 0);
    else
        logTransfer(s, h, ep, false, size, result, buffer, size_t(size));
    return result;
}

int bulk(usb_dev_handle* h, uint8_t ep, bool in, uint8_t* buffer, int size, int timeoutMs) {
    State& s = state();
    uint64_t deadlineNs = 0, sleepNs = 0;
    int result;
    {
        Guard g(s.lock);
        result = bulkLocked(s, h, ep, in, buffer, size, timeoutMs, &deadlineNs, &sleepNs);
    }
    if (deadlineNs) {
        sleepUntil(deadlineNs);
        uint64_t woke = monotonicNs();
        Guard g(s.lock);
        wireCallReturned(s.wireClock, deadlineNs, woke);
    }
    if (sleepNs) {
        timespec t{time_t(sleepNs / 1000000000u), long(sleepNs % 1000000000u)};
        while (nanosleep(&t, &t) != 0 && errno == EINTR) {}
    }
    return result;
}

// Runs `body` on the handle's live device; the usual failures first.
template <class Body>
int onDevice(usb_dev_handle* h, Body body) {
    State& s = state();
    Guard g(s.lock);
    if (!known(s, h)) return fail(s, -EINVAL);
    Slot* slot = liveSlot(s, h);
    if (!slot) return fail(s, -ENODEV);
    int result = body(s, *slot);
    return result < 0 ? fail(s, result) : result;
}

// A call the dongle always answers with the same result.
int fixedAnswer(usb_dev_handle* h, int result) {
    return onDevice(h, [result](State&, Slot&) { return result; });
}

}  // namespace

extern "C" {

void usb_init(void) {
    State& s = state();
    Guard g(s.lock);
    if (!s.environmentStarted) startEnvironmentEffects(s);
}

void usb_set_debug(int) {}

int usb_find_busses(void) {
    State& s = state();
    Guard g(s.lock);
    return refreshBuses(s);
}

int usb_find_devices(void) {
    State& s = state();
    Guard g(s.lock);
    return refreshDevices(s);
}

struct usb_bus* usb_get_busses(void) {
    return usb_busses;
}

usb_dev_handle* usb_open(struct usb_device* dev) {
    State& s = state();
    Guard g(s.lock);
    if (!deviceRecord(s, dev)) {
        fail(s, -EINVAL);
        return nullptr;
    }
    Slot* slot = emu::detail::liveSlot(s, dev);
    if (!slot) {
        fail(s, -ENODEV);
        return nullptr;
    }
    if (slot->openFails) {
        ++s.faultsFired;
        fail(s, -EACCES);
        return nullptr;
    }
    auto* h = new usb_dev_handle{slot, s.epoch, slot->generation, dev, false, slot->id};
    s.handles.insert(h);
    return h;
}

int usb_close(usb_dev_handle* h) {
    State& s = state();
    Guard g(s.lock);
    if (!known(s, h)) return fail(s, -EINVAL);
    s.handles.erase(h);
    delete h;
    return 0;
}

struct usb_device* usb_device(usb_dev_handle* h) {
    State& s = state();
    Guard g(s.lock);
    return known(s, h) ? h->device : nullptr;
}

int usb_get_driver_np(usb_dev_handle* h, int interface, char* name, unsigned int namelen) {
    return onDevice(h, [&](State&, Slot& slot) {
        if (interface != 0) return -EINVAL;
        if (slot.kernelDriver.empty()) return -ENODATA;
        if (name && namelen) {
            size_t n = std::min<size_t>(slot.kernelDriver.size(), namelen - 1);
            std::memcpy(name, slot.kernelDriver.data(), n);
            name[n] = '\0';
        }
        return 0;
    });
}

int usb_detach_kernel_driver_np(usb_dev_handle* h, int interface) {
    return onDevice(h, [&](State&, Slot& slot) {
        if (interface != 0) return -EINVAL;
        if (slot.kernelDriver.empty()) return -ENODATA;
        slot.kernelDriver.clear();
        return 0;
    });
}

int usb_set_configuration(usb_dev_handle* h, int configuration) {
    return onDevice(h, [&](State& s, Slot& slot) {
        if (slot.setConfigurationError) {
            ++s.faultsFired;
            return slot.setConfigurationError;
        }
        if (configuration != 1) return -EINVAL;
        if (!slot.kernelDriver.empty() || claimedByOther(s, h)) return -EBUSY;
        if (slot.model) slot.model->resetStreams();  // selecting the configuration resets the endpoints
        return 0;
    });
}

int usb_claim_interface(usb_dev_handle* h, int interface) {
    return onDevice(h, [&](State& s, Slot& slot) {
        if (slot.claimError) {
            ++s.faultsFired;
            return slot.claimError;
        }
        if (interface != 0) return -EINVAL;
        if (!slot.kernelDriver.empty() || claimedByOther(s, h)) return -EBUSY;
        h->claimed = true;
        return 0;
    });
}

int usb_release_interface(usb_dev_handle* h, int interface) {
    return onDevice(h, [&](State&, Slot&) {
        if (interface != 0 || !h->claimed) return -EINVAL;
        h->claimed = false;
        return 0;
    });
}

int usb_set_altinterface(usb_dev_handle* h, int alternate) { return fixedAnswer(h, alternate == 0 ? 0 : -EINVAL); }

int usb_resetep(usb_dev_handle* h, unsigned int) { return fixedAnswer(h, 0); }

int usb_clear_halt(usb_dev_handle* h, unsigned int) { return fixedAnswer(h, 0); }

int usb_reset(usb_dev_handle* h) {
    return onDevice(h, [&](State&, Slot& slot) {
        if (slot.model) slot.model->resetStreams();
        return 0;
    });
}

// The dongle answers no control requests of its own and has no string
// descriptors or interrupt endpoints.
int usb_control_msg(usb_dev_handle* h, int, int, int, int, char*, int, int) { return fixedAnswer(h, -EPIPE); }

int usb_get_string(usb_dev_handle* h, int, int, char*, size_t) { return fixedAnswer(h, -EPIPE); }

int usb_get_string_simple(usb_dev_handle* h, int, char*, size_t) { return fixedAnswer(h, -EPIPE); }

int usb_get_descriptor(usb_dev_handle* h, unsigned char, unsigned char, void*, int) { return fixedAnswer(h, -EPIPE); }

int usb_get_descriptor_by_endpoint(usb_dev_handle* h, int, unsigned char, unsigned char, void*, int) {
    return fixedAnswer(h, -EPIPE);
}

int usb_interrupt_write(usb_dev_handle* h, int, const char*, int, int) { return fixedAnswer(h, -ENOENT); }

int usb_interrupt_read(usb_dev_handle* h, int, char*, int, int) { return fixedAnswer(h, -ENOENT); }

// libusb 0.1 takes the endpoint number and sets or clears the IN bit itself.
int usb_bulk_write(usb_dev_handle* h, int ep, const char* bytes, int size, int timeout) {
    return bulk(h, uint8_t(ep & ~USB_ENDPOINT_IN), false, reinterpret_cast<uint8_t*>(const_cast<char*>(bytes)), size,
                timeout);
}

int usb_bulk_read(usb_dev_handle* h, int ep, char* bytes, int size, int timeout) {
    return bulk(h, uint8_t(ep | USB_ENDPOINT_IN), true, reinterpret_cast<uint8_t*>(bytes), size, timeout);
}

char* usb_strerror(void) {
    static char text[256];
    State& s = state();
    Guard g(s.lock);
    std::snprintf(text, sizeof text, "%s", s.lastErrorText.c_str());
    return text;
}

}  // extern "C"
