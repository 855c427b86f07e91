// SPDX-License-Identifier: MIT
// The dongle emulator: an emulated USB bus with dongles on it, reached through
// the libusb 0.1 stand-in (library usbemu) and controlled from tests through
// this API in the same process.
//
// Every function is thread-safe: one lock guards the bus, the devices, the
// capture and the settings, so a test thread, the control socket and the code
// under test may call in concurrently.
#pragma once

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "emu/Image.h"
#include "emu/WireClock.h"

namespace emu {

constexpr uint16_t kDongleVendor = 0x0711;
constexpr uint16_t kDongleProduct = 0x5a31;                // the model's product id; the driver accepts any
constexpr uint32_t kMemorySize = 1920u * 1200u * 3u * 3u;  // biggest frame plus two overlay buffers
constexpr double kBulkBytesPerSecond = 53248000.0;         // 13 packets of 512 bytes per microframe
constexpr int kEdidSize = 512;

// A device keeps its id for the whole run, across unplug and replug.
using DeviceId = int;

struct DeviceOptions {
    uint16_t vendor = kDongleVendor;
    uint16_t product = kDongleProduct;
    int bus = 1;         // bus number; the bus list is ordered by bus number, devices by plug order
    bool dongle = true;  // false: a foreign device that enumerates but has no endpoints
};

// Scan-out: what the monitor is driven with, from the format, clock and
// timing registers.
struct Timing {
    int hActive = 0, hBackPorch = 0, hSyncWidth = 0, hTotal = 0;  // pixels
    int vActive = 0, vBackPorch = 0, vSyncWidth = 0, vTotal = 0;  // lines
    double pixelClockHz = 0;                                      // 12 MHz x F4/F3 x F7/F6
    double refreshHz = 0;                                         // pixel clock / (hTotal x vTotal)
};

struct Scanout {
    int width = 0, height = 0;  // 0xFC36/37 and 0xFC38/39; 0 before any mode
    uint8_t format = 0;         // 0xFC34
    bool eightBit = false;      // 0xFC32 == 0x02: memory shown through the 3-3-2 palette key
    int pitch = 0;              // bytes per memory line the device uses (frame width x 3)
    Timing timing;
};

struct Overlay {
    bool on = false;                               // 0xFB60 bit 0
    bool keyed = false;                            // bit 1: colour key 0xFB70-72
    bool secondKeyed = false;                      // bit 2: second key 0xFB74-76
    int left = 0, top = 0, right = 0, bottom = 0;  // window, inclusive
    int shownBuffer = 0;                           // 1 or 2; 0 while none is named
    uint32_t bufferStart[2] = {0, 0};              // byte addresses of buffers 1 and 2
    std::array<uint8_t, 3> key{};                  // register bytes 0xFB70-72
    std::array<uint8_t, 3> secondKey{};
};

// What the device decoded so far (since power-up).
struct Stats {
    uint64_t registerWrites = 0;    // 0x02 messages
    uint64_t registerReads = 0;     // 0x05 messages
    uint64_t indexedLists = 0;      // 0x04 messages
    uint64_t addressedLists = 0;    // 0x22 messages
    uint64_t edidRequests = 0;      // 0x23 messages
    uint64_t transferHeaders = 0;   // 0x11 headers
    uint64_t transfersDone = 0;     // headers whose data all arrived
    uint64_t dataBytes = 0;         // pixel bytes received after headers
    uint64_t protocolErrors = 0;    // bytes or messages the device did not understand
    uint64_t pastFrameHeaders = 0;  // headers reaching past the scanned-out frame, into overlay memory
};

// A handle on one emulated device. Cheap to copy; it stays valid while the
// device is unplugged (the model then keeps its last state until a replug
// powers it up fresh).
class Device {
public:
    Device() = default;
    explicit Device(DeviceId id) : id_(id) {}
    DeviceId id() const { return id_; }
    bool valid() const { return id_ > 0; }

    // Bus presence. A replugged device is a fresh power-up: registers, memory,
    // streams and answers reset; it gets a new device address.
    bool plugged() const;
    void unplug() const;
    void replug() const;
    int busNumber() const;
    int address() const;  // current device number on its bus

    // Registers (16-bit addresses; the device uses pages 0xFB and 0xFC).
    uint8_t reg(uint16_t address) const;
    void setReg(uint16_t address, uint8_t value) const;  // as if the device had it

    // Memory: 3 bytes per pixel, blue, green, red.
    std::vector<uint8_t> memory(uint32_t address, uint32_t length) const;
    Rgb pixel(uint32_t address) const;
    void fillMemory(uint8_t value) const;

    Scanout scanout() const;
    Overlay overlay() const;
    Image frame() const;    // the frame alone, as scanned out
    Image monitor() const;  // frame plus keyed overlay: what the monitor shows
    bool snapshot(const std::string& pngPath) const;

    std::array<uint8_t, kEdidSize> edid() const;
    void setEdid(const std::array<uint8_t, kEdidSize>& data) const;

    Stats stats() const;
    uint32_t pendingDataBytes() const;  // bytes the current endpoint 2 transfer still expects

    // Lasting faults, until changed.
    void setOpenFails(bool fails) const;                  // usb_open returns null
    void setKernelDriver(const std::string& name) const;  // bound to interface 0; "" for none
    std::string kernelDriver() const;
    void setSetConfigurationError(int negativeErrno) const;  // 0: succeeds
    void setClaimError(int negativeErrno) const;             // 0: succeeds
    // Ends every lasting fault: opens, configuration and claim succeed, no
    // kernel driver holds the interface (now or at the next plug).
    void clearLastingFaults() const;

private:
    DeviceId id_ = 0;
};

// Faults at precise points of the traffic. A fault watches one endpoint (or
// all) of one device and fires once its count is used up:
//   Calls: `count` more libusb transfer calls complete normally; the next one
//          is hit;
//   Bytes: `count` more bytes reach the device (or are read); the call that
//          crosses the mark delivers the bytes up to it and is hit. If the mark
//          falls exactly on the end of a call, that call completes and the
//          next one is hit.
// Unplug: the device leaves the bus, the hit call returns -ENODEV, and so does
//         every later call on its handles.
// Timeout: the hit call returns -ETIMEDOUT (the device stays).
// Error:  the hit call returns `error`.
// A sticky fault hits every later call on its endpoint too, until cleared.
enum class FaultAction { Unplug, Timeout, Error };
enum class FaultTrigger { Calls, Bytes };

struct Fault {
    FaultAction action = FaultAction::Unplug;
    FaultTrigger trigger = FaultTrigger::Calls;
    int endpoint = 0;  // endpoint address: 2, 3 or 0x81 (1 means 0x81); 0: any
    uint64_t count = 0;
    int error = -EIO;  // result of an Error fault
    bool sticky = false;
};

// Wire model. By default transfers take no time. `timed` accounts virtual wire
// time per transfer (whole 512-byte packets at bytesPerSecond); `sleep` also
// really sleeps that long; `nullSink` accepts endpoint 2 data without decoding.
// `usb2` is the realistic wire (emu/WireClock.h): every call costs
// callLatencyUs plus its bytes at bytesPerSecond, accounted, and returns at
// the absolute deadline of the running wire clock (timed and sleep are then
// not looked at).
// A call that times out (a Timeout fault, a read with nothing to answer)
// returns at once unless timeoutScale is set: it then first waits its time-out
// argument times timeoutScale (0.01: a 10 s time-out waits 100 ms).
struct Wire {
    bool timed = false;
    bool sleep = false;
    bool nullSink = false;
    double bytesPerSecond = kBulkBytesPerSecond;
    double timeoutScale = 0;
    bool usb2 = false;
    double callLatencyUs = kUsb2CallLatencyUs;
};

// Bulk calls that reached a dongle (on a claimed handle) since the emulator
// started or was reset, and the bytes they moved, both directions.
struct Traffic {
    uint64_t calls = 0;
    uint64_t bytes = 0;
};

enum class Direction { Out, In };

// One record per libusb bulk call.
struct TransferRecord {
    DeviceId device = 0;
    uint8_t endpoint = 0;  // endpoint address, 0x81 for the IN endpoint
    Direction direction = Direction::Out;
    int requested = 0;          // size argument of the call
    int result = 0;             // what the call returned
    std::vector<uint8_t> data;  // OUT: the bytes offered; IN: the bytes returned
};

// ---- The bus --------------------------------------------------------------

// Back to power-on of the emulator: an empty bus, no faults, empty log, no
// capture, default wire. (At load the bus holds what RAVIX_EMU_DEVICES says,
// one dongle by default.)
void reset();
Device plug(const DeviceOptions& options = {});
std::vector<Device> devices();  // every device ever plugged, in plug order
Device firstDongle();           // first plugged dongle, or an invalid handle

// ---- Faults ---------------------------------------------------------------
void schedule(Device device, const Fault& fault);
void clearFaults(Device device);  // scheduled ones; lasting ones stay
uint64_t faultsFired();           // faults that hit a call or failed an open/claim

// ---- Traffic log and capture ---------------------------------------------
std::vector<TransferRecord> transfers();
void clearTransfers();
// The in-memory log keeps the newest records within a budget of data bytes
// (default 64 MiB); older records are dropped and counted.
void setLogBudget(uint64_t bytes);
uint64_t droppedTransfers();

// usbmon pcap (link type 220); false when the file cannot be created.
bool startPcap(const std::string& path);
void stopPcap();  // flushes and closes

// ---- Wire model -----------------------------------------------------------
void setWire(const Wire& wire);
Wire wire();
uint64_t wireTimeNs();  // virtual time accumulated while timed (or on the usb2 wire)
void resetWireTime();
Traffic traffic();

// ---- Environment ------------------------------------------------------------
// What the stand-in does by itself at load: RAVIX_EMU_DEVICES, RAVIX_EMU_FAULTS,
// RAVIX_EMU_PCAP, RAVIX_EMU_WIRE, RAVIX_EMU_LOG, RAVIX_EMU_PNG (written at exit)
// and RAVIX_EMU_CONTROL (control socket). Exposed for tests; returns false and
// leaves a message in `error` on a malformed value.
bool configure(const std::string& devices, const std::string& faults, const std::string& wire, std::string* error);
// One control command as the control socket takes it ("snapshot OUT.png",
// "unplug", "replug", ...); returns the reply line.
std::string control(const std::string& command);

}  // namespace emu
