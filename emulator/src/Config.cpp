// SPDX-License-Identifier: MIT
// The text forms of device lists, faults and wire settings, as environment
// variables and control commands give them.
//
//   devices: "N" (N dongles on bus 1) or a comma list of "dongle[@BUS]" and
//            "VVVV:PPPP[@BUS]" (hex ids; vendor 0711 makes a dongle)
//   faults:  a comma list of
//            open-fails | kernel-driver=NAME | set-config-error[=ERR] | claim-error[=ERR]
//            unplug | timeout | error=ERR, then :ep=N :calls=N :bytes=N :sticky
//            each optionally followed by @ID (device id, 1 = first plugged)
//   wire:    a comma list of timed | sleep | null | rate=BYTES_PER_SECOND | timeout-scale=F
//            | usb2 | latency-us=N (the usb2 wire's per-call latency; needs usb2)
//   ERR:     a number (the sign does not matter) or a name such as EIO, EPIPE
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Faults.h"
#include "State.h"

namespace emu::detail {

namespace {

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep)) {
        size_t a = part.find_first_not_of(" \t\n"), b = part.find_last_not_of(" \t\n");
        if (a != std::string::npos) parts.push_back(part.substr(a, b - a + 1));
    }
    return parts;
}

bool parseNumber(const std::string& text, int base, uint64_t* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), &end, base);
    if (errno || *end) return false;
    *out = v;
    return true;
}

// A factor from 0 to 1, as a decimal number.
bool parseScale(const std::string& text, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (*end || !(v >= 0 && v <= 1)) return false;
    *out = v;
    return true;
}

struct ErrnoName {
    const char* name;
    int value;
};
constexpr ErrnoName kErrnoNames[] = {
    {"EIO", EIO},       {"EPIPE", EPIPE},         {"ENODEV", ENODEV},       {"ETIMEDOUT", ETIMEDOUT},
    {"EBUSY", EBUSY},   {"EACCES", EACCES},       {"EPROTO", EPROTO},       {"ENOENT", ENOENT},
    {"EINVAL", EINVAL}, {"EOVERFLOW", EOVERFLOW}, {"ESHUTDOWN", ESHUTDOWN}, {"EPERM", EPERM},
    {"ENOMEM", ENOMEM}, {"ENODATA", ENODATA},
};

bool parseErrno(const std::string& text, int* out) {
    for (const ErrnoName& e : kErrnoNames) {
        if (text == e.name) {
            *out = -e.value;
            return true;
        }
    }
    uint64_t v;
    std::string digits = !text.empty() && text[0] == '-' ? text.substr(1) : text;
    if (!parseNumber(digits, 10, &v) || v == 0 || v > 4095) return false;
    *out = -int(v);
    return true;
}

bool failWith(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// Splits "body@ID" and finds the device; no id means the first dongle.
Slot* targetOf(State& s, std::string& item) {
    size_t at = item.rfind('@');
    if (at == std::string::npos) return firstDongleSlot(s);
    uint64_t id;
    bool ok = parseNumber(item.substr(at + 1), 10, &id);
    item.resize(at);
    return ok ? findSlot(s, DeviceId(id)) : nullptr;
}

bool applyFault(State& s, std::string item, std::string* error) {
    Slot* slot = targetOf(s, item);
    if (!slot) return failWith(error, "no such device for fault '" + item + "'");
    std::vector<std::string> fields = split(item, ':');
    if (fields.empty()) return failWith(error, "empty fault");
    std::string name = fields[0], value;
    if (size_t eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
    }
    int err = 0;
    if (name == "open-fails") {
        slot->openFails = true;
        return true;
    }
    if (name == "kernel-driver") {
        slot->kernelDriverOnPlug = slot->kernelDriver = value.empty() ? "usbvga" : value;
        return true;
    }
    if (name == "set-config-error" || name == "claim-error") {
        if (value.empty())
            err = -EBUSY;
        else if (!parseErrno(value, &err))
            return failWith(error, "bad error code '" + value + "'");
        (name == "claim-error" ? slot->claimError : slot->setConfigurationError) = err;
        return true;
    }
    Fault f;
    if (name == "unplug")
        f.action = FaultAction::Unplug;
    else if (name == "timeout")
        f.action = FaultAction::Timeout;
    else if (name == "error") {
        f.action = FaultAction::Error;
        if (!parseErrno(value, &f.error)) return failWith(error, "bad error code '" + value + "'");
    } else {
        return failWith(error, "unknown fault '" + name + "'");
    }
    for (size_t i = 1; i < fields.size(); ++i) {
        const std::string& q = fields[i];
        size_t eq = q.find('=');
        std::string key = q.substr(0, eq), arg = eq == std::string::npos ? "" : q.substr(eq + 1);
        uint64_t n = 0;
        if (key == "sticky")
            f.sticky = true;
        else if (!parseNumber(arg, 0, &n))
            return failWith(error, "bad value in '" + q + "'");
        else if (key == "ep" && (n == 0 || n == 1 || n == 2 || n == 3 || n == 0x81))
            f.endpoint = int(n);
        else if (key == "calls") {
            f.trigger = FaultTrigger::Calls;
            f.count = n;
        } else if (key == "bytes") {
            f.trigger = FaultTrigger::Bytes;
            f.count = n;
        } else
            return failWith(error, "bad qualifier '" + q + "'");
    }
    scheduleFault(*slot, f);
    return true;
}

}  // namespace

bool applyDevices(State& s, const std::string& text, std::string* error) {
    uint64_t n;
    if (parseNumber(text, 10, &n)) {
        if (n > 16) return failWith(error, "too many devices: " + text);
        for (uint64_t i = 0; i < n; ++i) plugSlot(s, DeviceOptions{});
        return true;
    }
    for (std::string item : split(text, ',')) {
        DeviceOptions options;
        if (size_t at = item.rfind('@'); at != std::string::npos) {
            uint64_t bus;
            if (!parseNumber(item.substr(at + 1), 10, &bus) || bus == 0 || bus > 127)
                return failWith(error, "bad bus in '" + item + "'");
            options.bus = int(bus);
            item.resize(at);
        }
        if (item != "dongle") {
            size_t colon = item.find(':');
            uint64_t vendor, product;
            if (colon == std::string::npos || !parseNumber(item.substr(0, colon), 16, &vendor) ||
                !parseNumber(item.substr(colon + 1), 16, &product) || vendor > 0xFFFF || product > 0xFFFF)
                return failWith(error, "bad device '" + item + "'");
            options.vendor = uint16_t(vendor);
            options.product = uint16_t(product);
            options.dongle = options.vendor == kDongleVendor;
        }
        plugSlot(s, options);
    }
    return true;
}

bool applyFaults(State& s, const std::string& text, std::string* error) {
    for (const std::string& item : split(text, ','))
        if (!applyFault(s, item, error)) return false;
    return true;
}

bool applyWire(State& s, const std::string& text, std::string* error) {
    Wire w;
    bool latencyGiven = false;
    for (const std::string& item : split(text, ',')) {
        uint64_t number;
        double scale;
        if (item == "timed")
            w.timed = true;
        else if (item == "sleep")
            w.timed = w.sleep = true;
        else if (item == "null")
            w.nullSink = true;
        else if (item == "usb2")
            w.usb2 = true;
        else if (item.rfind("rate=", 0) == 0 && parseNumber(item.substr(5), 10, &number) && number > 0)
            w.bytesPerSecond = double(number);
        else if (item.rfind("timeout-scale=", 0) == 0 && parseScale(item.substr(14), &scale))
            w.timeoutScale = scale;
        else if (item.rfind("latency-us=", 0) == 0 && parseNumber(item.substr(11), 10, &number) && number <= 1000000) {
            w.callLatencyUs = double(number);
            latencyGiven = true;
        } else
            return failWith(error, "bad wire setting '" + item + "'");
    }
    if (latencyGiven && !w.usb2) return failWith(error, "latency-us is a setting of the usb2 wire");
    s.wire = w;
    s.wireClock = WireClock{};
    return true;
}

}  // namespace emu::detail
