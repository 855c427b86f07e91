// SPDX-License-Identifier: MIT
#include "modes/zv_modes.h"

#include <algorithm>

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
// Register 0xFCA3 bits 1 and 2 both set: the pixel clock PLL is running.
constexpr uint8_t kPllRunningBits = 0x06;

// Register traffic of one mode set. The first message that does not reach
// the dongle stops the sequence: nothing more is written and no pause is
// slept (a dongle that fails or times out once would do so on every later
// message too), and the stop is logged once with what was not taken.
struct ModeSequence {
  zv_device *device;
  bool stopped = false;

  bool going() const { return !stopped; }

  void write(uint16_t address, uint8_t value) {
    if (going() && WriteRegisterByte(device, address, value) != ZV_OK) stop("the write of register", address);
  }
  // A message whose failure the caller reports itself has no what.
  bool send(const uint8_t *message, int length, const char *what) {
    if (going() && SendBlockCommand(device, wire::kRegisterEndpoint, message, 0, length) != ZV_OK) stop(what);
    return going();
  }
  void pause(unsigned microseconds) {
    if (going()) zv::sleepMicroseconds(microseconds);
  }
  void stop(const char *what, int address = -1) {
    stopped = true;
    if (!what) return;
    if (address < 0)
      zv_log(ZV_LOG_ERROR, "KVQ: %s: mode set stopped: %s did not reach the dongle\n", "zvVgaModeSetting_DDR", what);
    else
      zv_log(ZV_LOG_ERROR, "KVQ: %s: mode set stopped: %s 0x%04X did not reach the dongle\n", "zvVgaModeSetting_DDR",
             what, unsigned(address));
  }

  // An unanswered PLL status counts as "not running", so the reset pulse
  // goes out: it restarts a stopped clock and does no harm to a running
  // one. The read sets nothing, so a missing answer leaves the mode to be
  // set completely; a request that does not reach the dongle stops the
  // sequence like any other message.
  uint8_t readPllStatus() {
    uint8_t request[wire::kRegisterReadSize];
    wire::putRegisterRead(request, 0xFCA3);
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

int zvSetModeInfo(zv_device *device, unsigned index) {
  const modes::ModeInfo *mode = modes::findMode(index);
  if (!mode) return 0;
  device->pixel_format = mode->pixelFormat;
  device->bits_per_pixel = mode->bitsPerPixel;
  device->frame_width = mode->frameWidth;
  device->frame_height = mode->frameHeight;
  device->mode_width = mode->modeWidth;
  device->mode_height = mode->modeHeight;
  return 1;
}

void zvVgaModeSetting_DDR(zv_device *device, unsigned index) {
  ModeSequence seq{device};
  seq.write(0xFBFF, 0x81);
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

  // Frames wider than 1280 pixels need the wide memory layout.
  const bool wide = device->frame_width > 1280;
  seq.write(0xFC2F, wide ? 0x03 : 0x00);
  seq.write(0xFBF6, wide ? 0x02 : 0x00);

  seq.write(0xFC28, 0x01);
  seq.write(0xFC59, 0x01);
  seq.write(0xFC32, 0x00);
  seq.write(0xFC34, 0x00);
  seq.write(0xFCB0, 0x00);
  seq.write(0xFCB0, 0x20);
  seq.write(0xFC4B, 0x00);
  seq.pause(kSettlePauseUs);
  seq.write(0xFBF2, 0x04);
  seq.write(0xFBF4, 0x03);
  seq.pause(kSettlePauseUs);
  if (!seq.going()) {
    device->mode_set_status = ZV_MODE_SET_INCOMPLETE;
    return;
  }

  const bool resetPulse = (pll & kPllRunningBits) != kPllRunningBits;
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
  int length = modes::putFormatList(list, device->mode_width, device->mode_height,
                                    device->pixel_format);
  // The format list has a line of its own that says where the sequence stopped.
  if (!seq.send(list, length, nullptr)) zv_log(ZV_LOG_ERROR, "KVQ: %s: format phase error\n", "zvVgaModeSetting_DDR");

  // 8-bit frames are shown through the palette.
  seq.write(0xFC32, device->pixel_format == 5 ? 0x02 : 0x00);

  length = modes::putOverlayBufferList(list, device->mode_width, device->mode_height);
  seq.send(list, length, "the overlay buffer list");

  seq.write(0xFCB4, 0x01);
  seq.write(0xFCB1, 0x00);
  seq.write(0xFCB2, 0x00);
  seq.write(0xFCB3, 0x00);
  seq.write(0xFB65, 0x11);
  seq.write(0xFB60, 0x00);  // overlay off
  seq.write(0xFCB5, 0x03);

  // Clear the frame to black.
  if (seq.going() &&
      zvTransferBlockData(device, device->frame_width, device->frame_height, device->frame_width,
                          device->frame_height, device->pixel_format, 0, 0, 0,
                          device->frame_width * wire::kMemoryBytesPerPixel, 1, 1, 0, 0, 0) != 1)
    seq.stop("the frame clear");

  seq.write(0xFCB4, 0x10);
  seq.write(0xFCB0, 0x09);
  device->mode_set_status = seq.status();
}

}  // extern "C"
