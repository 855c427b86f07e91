// SPDX-License-Identifier: MIT
#include "modes/zv_modes.h"

#include <algorithm>

#include "dongle/registers.h"
#include "dongle/wire.h"
#include "dongle/zv_log.h"
#include "dongle/zv_sleep.h"
#include "dongle/zv_transfer.h"
#include "dongle/zv_transport.h"
#include "modes/zv_mode_lists.h"
#include "modes/zv_mode_table.h"
#include "modes/zv_timing_table.h"

namespace {

constexpr unsigned kSettlePauseUs = 15000;

// Register traffic of one mode set. The first message that does not reach
// the dongle stops the sequence: nothing more is written and no pause is
// slept (a dongle that fails or times out once would do so on every later
// message too), and the stop is logged once with what was not taken.
struct ModeSequence {
    zv_device* device;
    bool stopped = false;

    bool going() const { return !stopped; }

    void write(uint16_t address, uint8_t value) {
        if (going() && WriteRegisterByte(device, address, value) != ZV_OK) stop("the write of register", address);
    }
    // A message whose failure the caller reports itself has no what.
    bool send(const uint8_t* message, int length, const char* what) {
        if (going() && SendBlockCommand(device, wire::kRegisterEndpoint, message, 0, length) != ZV_OK) stop(what);
        return going();
    }
    void pause(unsigned microseconds) {
        if (going()) zv::sleepMicroseconds(microseconds);
    }
    void stop(const char* what, int address = -1) {
        stopped = true;
        if (!what) return;
        if (address < 0)
            zv_log(ZV_LOG_ERROR, "KVQ: %s: mode set stopped: %s did not reach the dongle\n", "zvVgaModeSetting_DDR",
                   what);
        else
            zv_log(ZV_LOG_ERROR, "KVQ: %s: mode set stopped: %s 0x%04X did not reach the dongle\n",
                   "zvVgaModeSetting_DDR", what, unsigned(address));
    }

    // An unanswered PLL status counts as "not running", so the reset pulse
    // goes out: it restarts a stopped clock and does no harm to a running
    // one. The read sets nothing, so a missing answer leaves the mode to be
    // set completely; a request that does not reach the dongle stops the
    // sequence like any other message.
    uint8_t readPllStatus() {
        uint8_t request[wire::kRegisterReadSize];
        wire::putRegisterRead(request, reg::kPll);
        if (!send(request, sizeof request, "the read request of register 0xFCA3")) return 0;
        uint8_t v = 0;
        int scratch = 0;
        if (sisusb_recv_bulk_msg(device, wire::kInEndpoint, 1, &v, 0, &scratch, 0) != ZV_OK) v = 0;
        return v;
    }

    int status() const { return going() ? ZV_MODE_SET_DONE : ZV_MODE_SET_INCOMPLETE; }
};

}  // namespace

extern "C" {

int zvSetModeInfo(zv_device* device, unsigned index) {
    const modes::ModeInfo* mode = modes::findMode(index);
    if (!mode) return 0;
    device->pixel_format = mode->pixelFormat;
    device->bits_per_pixel = mode->bitsPerPixel;
    device->frame_width = mode->frameWidth;
    device->frame_height = mode->frameHeight;
    device->mode_width = mode->modeWidth;
    device->mode_height = mode->modeHeight;
    return 1;
}

void zvVgaModeSetting_DDR(zv_device* device, unsigned index) {
    ModeSequence seq{device};
    seq.write(reg::kAccess, reg::kAccessOpen);
    if (!seq.going()) {
        device->mode_set_status = ZV_MODE_SET_INCOMPLETE;
        return;
    }
    if (!zvSetModeInfo(device, index)) {
        zv_log(ZV_LOG_ERROR, "KVQ: %s SetModeInfo failed\n", "zvVgaModeSetting_DDR");
        device->mode_set_status = ZV_MODE_SET_IMPOSSIBLE;
        return;
    }
    const uint8_t pll = seq.readPllStatus();

    const bool wide = device->frame_width > reg::kWideFrameFrom;
    seq.write(reg::kWideLayout, wide ? reg::kWideLayoutOn : reg::kWideOff);
    seq.write(reg::kWideMemory, wide ? reg::kWideMemoryOn : reg::kWideOff);

    seq.write(reg::kHold28, reg::kHoldOn);
    seq.write(reg::kHold59, reg::kHoldOn);
    seq.write(reg::kPalette, reg::kPaletteOff);
    seq.write(reg::kFormat, 0x00);
    seq.write(reg::kOutput, reg::kOutputReset);
    seq.write(reg::kOutput, reg::kOutputStop);
    seq.write(reg::kClockControl, reg::kClockControlOff);
    seq.pause(kSettlePauseUs);
    seq.write(reg::kMemorySetupF2, reg::kMemorySetupF2Value);
    seq.write(reg::kMemorySetupF4, reg::kMemorySetupF4Value);
    seq.pause(kSettlePauseUs);
    if (!seq.going()) {
        device->mode_set_status = ZV_MODE_SET_INCOMPLETE;
        return;
    }

    const bool resetPulse = (pll & reg::kPllRunning) != reg::kPllRunning;
    if (!zvSetVGATiming(device, resetPulse, index)) {
        // No timing list for the index is silent; one that did not reach the
        // dongle stops the sequence like any other message.
        if (!modes::findTimingGroup(index)) {
            device->mode_set_status = ZV_MODE_SET_IMPOSSIBLE;
            return;
        }
        seq.stop("the clock or timing list");
        device->mode_set_status = ZV_MODE_SET_INCOMPLETE;
        return;
    }

    uint8_t list[std::max(modes::kFormatListSize, modes::kOverlayBufferListSize)];
    int length = modes::putFormatList(list, device->mode_width, device->mode_height, device->pixel_format);
    // The format list has a line of its own that says where the sequence stopped.
    if (!seq.send(list, length, nullptr)) zv_log(ZV_LOG_ERROR, "KVQ: %s: format phase error\n", "zvVgaModeSetting_DDR");

    // 8-bit frames are shown through the palette.
    seq.write(reg::kPalette, device->pixel_format == 5 ? reg::kPaletteOn : reg::kPaletteOff);

    length = modes::putOverlayBufferList(list, device->mode_width, device->mode_height);
    seq.send(list, length, "the overlay buffer list");

    seq.write(reg::kOutputB4, reg::kOutputB4Prepare);
    seq.write(reg::kOutputB1, 0x00);
    seq.write(reg::kOutputB2, 0x00);
    seq.write(reg::kOutputB3, 0x00);
    seq.write(reg::kOverlaySelect, reg::overlaySelect(1, 1));
    seq.write(reg::kOverlayControl, reg::kOverlayOff);
    seq.write(reg::kOutputB5, reg::kOutputB5Value);

    // Clear the frame to black.
    if (seq.going() && zvTransferBlockData(device, device->frame_width, device->frame_height, device->frame_width,
                                           device->frame_height, device->pixel_format, 0, 0, 0,
                                           device->frame_width * wire::kMemoryBytesPerPixel, 1, 1, 0, 0, 0) != 1)
        seq.stop("the frame clear");

    seq.write(reg::kOutputB4, reg::kOutputB4Run);
    seq.write(reg::kOutput, reg::kOutputRun);
    device->mode_set_status = seq.status();
}

}  // extern "C"
