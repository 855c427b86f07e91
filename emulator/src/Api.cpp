// SPDX-License-Identifier: MIT
// The emulator's C++ API: each call takes the lock and works on the state.
#include <algorithm>

#include "Faults.h"
#include "State.h"

namespace emu {

using namespace detail;

namespace {

using Guard = std::lock_guard<std::mutex>;

// Runs `body` on the device's slot under the lock; `fallback` when the id is
// unknown (a handle from before a reset, or never plugged).
template <class Body, class R = std::invoke_result_t<Body, State&, Slot&>>
R withSlot(DeviceId id, Body body, R fallback = R()) {
    State& s = state();
    Guard g(s.lock);
    Slot* slot = findSlot(s, id);
    return slot ? body(s, *slot) : fallback;
}

template <class Body, class R = std::invoke_result_t<Body, DongleModel&>>
R withModel(DeviceId id, Body body, R fallback = R()) {
    return withSlot(
        id, [&](State&, Slot& slot) { return slot.model ? body(*slot.model) : fallback; }, fallback);
}

}  // namespace

void detail::trimLog(State& s) {
    while (s.logBytes > s.logBudget && !s.log.empty()) {
        s.logBytes -= s.log.front().data.size();
        s.log.pop_front();
        ++s.logDropped;
    }
}

// ---- Device -----------------------------------------------------------------

bool Device::plugged() const {
    return withSlot(id_, [](State&, Slot& slot) { return slot.plugged; });
}

void Device::unplug() const {
    withSlot(id_, [](State&, Slot& slot) {
        unplugSlot(slot);
        return 0;
    });
}

void Device::replug() const {
    withSlot(id_, [](State& s, Slot& slot) {
        replugSlot(s, slot);
        return 0;
    });
}

int Device::busNumber() const {
    return withSlot(id_, [](State&, Slot& slot) { return slot.options.bus; });
}

int Device::address() const {
    return withSlot(id_, [](State&, Slot& slot) { return slot.address; });
}

uint8_t Device::reg(uint16_t address) const {
    return withModel(id_, [&](DongleModel& m) { return m.reg(address); });
}

void Device::setReg(uint16_t address, uint8_t value) const {
    withModel(id_, [&](DongleModel& m) {
        m.setReg(address, value);
        return 0;
    });
}

std::vector<uint8_t> Device::memory(uint32_t address, uint32_t length) const {
    return withModel(id_, [&](DongleModel& m) {
        const std::vector<uint8_t>& mem = m.memory();
        size_t from = std::min<size_t>(address, mem.size());
        size_t to = std::min<size_t>(size_t(address) + length, mem.size());
        return std::vector<uint8_t>(mem.begin() + from, mem.begin() + to);
    });
}

Rgb Device::pixel(uint32_t address) const {
    std::vector<uint8_t> p = memory(address, 3);
    return p.size() == 3 ? Rgb{p[2], p[1], p[0]} : Rgb{};
}

void Device::fillMemory(uint8_t value) const {
    withModel(id_, [&](DongleModel& m) {
        std::fill(m.memory().begin(), m.memory().end(), value);
        return 0;
    });
}

Scanout Device::scanout() const {
    return withModel(id_, [](DongleModel& m) { return m.scanout(); });
}

Overlay Device::overlay() const {
    return withModel(id_, [](DongleModel& m) { return m.overlay(); });
}

Image Device::frame() const {
    return withModel(id_, [](DongleModel& m) { return m.frame(); });
}

Image Device::monitor() const {
    return withModel(id_, [](DongleModel& m) { return m.monitor(); });
}

// monitor() has released the lock by the time savePng runs, so writing the file does not hold up
// other calls. An unknown id yields an empty image, which savePng refuses, hence false.
bool Device::snapshot(const std::string& pngPath) const { return savePng(monitor(), pngPath); }

std::array<uint8_t, kEdidSize> Device::edid() const {
    return withModel(id_, [](DongleModel& m) { return m.edid(); });
}

void Device::setEdid(const std::array<uint8_t, kEdidSize>& data) const {
    withModel(id_, [&](DongleModel& m) {
        m.edid() = data;
        return 0;
    });
}

Stats Device::stats() const {
    return withModel(id_, [](DongleModel& m) { return m.stats(); });
}

uint32_t Device::pendingDataBytes() const {
    return withModel(id_, [](DongleModel& m) { return m.pendingDataBytes(); });
}

void Device::setOpenFails(bool fails) const {
    withSlot(id_, [&](State&, Slot& slot) {
        slot.openFails = fails;
        return 0;
    });
}

void Device::setKernelDriver(const std::string& name) const {
    withSlot(id_, [&](State&, Slot& slot) {
        slot.kernelDriverOnPlug = slot.kernelDriver = name;
        return 0;
    });
}

std::string Device::kernelDriver() const {
    return withSlot(id_, [](State&, Slot& slot) { return slot.kernelDriver; });
}

void Device::setSetConfigurationError(int negativeErrno) const {
    withSlot(id_, [&](State&, Slot& slot) {
        slot.setConfigurationError = negativeErrno;
        return 0;
    });
}

void Device::setClaimError(int negativeErrno) const {
    withSlot(id_, [&](State&, Slot& slot) {
        slot.claimError = negativeErrno;
        return 0;
    });
}

void Device::clearLastingFaults() const {
    withSlot(id_, [](State&, Slot& slot) {
        slot.openFails = false;
        slot.kernelDriverOnPlug.clear();
        slot.kernelDriver.clear();
        slot.setConfigurationError = 0;
        slot.claimError = 0;
        return 0;
    });
}

// ---- Bus ----------------------------------------------------------------------

void reset() {
    State& s = state();
    Guard g(s.lock);
    resetState(s);
}

Device plug(const DeviceOptions& options) {
    State& s = state();
    Guard g(s.lock);
    return Device(plugSlot(s, options).id);
}

std::vector<Device> devices() {
    State& s = state();
    Guard g(s.lock);
    std::vector<Device> out;
    for (auto& slot : s.slots) out.emplace_back(slot->id);
    return out;
}

Device firstDongle() {
    State& s = state();
    Guard g(s.lock);
    Slot* slot = firstDongleSlot(s);
    return slot ? Device(slot->id) : Device();
}

// ---- Faults -------------------------------------------------------------------

void schedule(Device device, const Fault& fault) {
    withSlot(device.id(), [&](State&, Slot& slot) {
        scheduleFault(slot, fault);
        return 0;
    });
}

void clearFaults(Device device) {
    withSlot(device.id(), [](State&, Slot& slot) {
        slot.faults.clear();
        return 0;
    });
}

uint64_t faultsFired() {
    State& s = state();
    Guard g(s.lock);
    return s.faultsFired;
}

// ---- Log and capture ----------------------------------------------------------

std::vector<TransferRecord> transfers() {
    State& s = state();
    Guard g(s.lock);
    return std::vector<TransferRecord>(s.log.begin(), s.log.end());
}

void clearTransfers() {
    State& s = state();
    Guard g(s.lock);
    s.log.clear();
    s.logBytes = 0;
    s.logDropped = 0;
}

void setLogBudget(uint64_t bytes) {
    State& s = state();
    Guard g(s.lock);
    s.logBudget = bytes;
    trimLog(s);
}

uint64_t droppedTransfers() {
    State& s = state();
    Guard g(s.lock);
    return s.logDropped;
}

bool startPcap(const std::string& path) {
    State& s = state();
    Guard g(s.lock);
    return s.pcap.open(path);
}

void stopPcap() {
    State& s = state();
    Guard g(s.lock);
    s.pcap.close();
}

// ---- Wire -----------------------------------------------------------------------

void setWire(const Wire& w) {
    State& s = state();
    Guard g(s.lock);
    s.wire = w;
    if (s.wire.bytesPerSecond <= 0) s.wire.bytesPerSecond = kBulkBytesPerSecond;
    s.wireClock = WireClock{};
}

Wire wire() {
    State& s = state();
    Guard g(s.lock);
    return s.wire;
}

uint64_t wireTimeNs() {
    State& s = state();
    Guard g(s.lock);
    return s.wireTimeNs;
}

void resetWireTime() {
    State& s = state();
    Guard g(s.lock);
    s.wireTimeNs = 0;
}

Traffic traffic() {
    State& s = state();
    Guard g(s.lock);
    return s.traffic;
}

}  // namespace emu
