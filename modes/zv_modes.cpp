// SPDX-License-Identifier: MIT
#include "modes/zv_modes.h"

#include <algorithm>

#include "dongle/wire.h"
#include "dongle/zv_sleep.h"
#include "dongle/zv_transfer.h"
#include "dongle/zv_transport.h"
#include "modes/zv_mode_lists.h"
#include "modes/zv_mode_table.h"
#include "modes/zv_timing_table.h"
#include "xsrv.h"

namespace {

constexpr unsigned kSettlePauseUs = 15000;
// Register 0xFCA3 bits 1 and 2 both set: the pixel clock PLL is running.
constexpr uint8_t kPllRunningBits = 0x06;

// Register traffic of one mode set. The sequence carries on past a message
// that did not reach the dongle, as the dongle expects the whole sequence,
// but remembers that the mode was not completely programmed.
struct ModeSequence {
  zv_device *device;
  bool delivered = true;

  void write(uint16_t address, uint8_t value) {
    delivered &= WriteRegisterByte(device, address, value) == ZV_OK;
  }
  bool send(const uint8_t *message, int length) {
    const bool ok = SendBlockCommand(device, wire::kRegisterEndpoint, message, 0, length) == ZV_OK;
    delivered &= ok;
    return ok;
  }
  // An unreadable PLL status counts as "not running", so the reset pulse
  // goes out: it restarts a stopped clock and does no harm to a running one.
  // The read sets nothing, so the mode can still be set completely.
  uint8_t readPllStatus() {
    uint8_t v = 0;
    if (ReadRegisterByte(device, 0xFCA3, &v) != ZV_OK) v = 0;
    return v;
  }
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
  if (!zvSetModeInfo(device, index)) {
    xf86Msg(X_ERROR, "KVQ: %s SetModeInfo failed\n", "zvVgaModeSetting_DDR");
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
  zv::sleepMicroseconds(kSettlePauseUs);
  seq.write(0xFBF2, 0x04);
  seq.write(0xFBF4, 0x03);
  zv::sleepMicroseconds(kSettlePauseUs);

  const bool resetPulse = (pll & kPllRunningBits) != kPllRunningBits;
  if (!zvSetVGATiming(device, resetPulse, index)) {
    device->mode_set_status =
        modes::findTimingGroup(index) ? ZV_MODE_SET_INCOMPLETE : ZV_MODE_SET_IMPOSSIBLE;
    return;
  }

  uint8_t list[std::max(modes::kFormatListSize, modes::kOverlayBufferListSize)];
  int length = modes::putFormatList(list, device->mode_width, device->mode_height,
                                    device->pixel_format);
  if (!seq.send(list, length))
    xf86Msg(X_ERROR, "KVQ: %s: format phase error\n", "zvVgaModeSetting_DDR");

  // 8-bit frames are shown through the palette.
  seq.write(0xFC32, device->pixel_format == 5 ? 0x02 : 0x00);

  length = modes::putOverlayBufferList(list, device->mode_width, device->mode_height);
  seq.send(list, length);

  seq.write(0xFCB4, 0x01);
  seq.write(0xFCB1, 0x00);
  seq.write(0xFCB2, 0x00);
  seq.write(0xFCB3, 0x00);
  seq.write(0xFB65, 0x11);
  seq.write(0xFB60, 0x00);  // overlay off
  seq.write(0xFCB5, 0x03);

  // Clear the frame to black.
  const int cleared = zvTransferBlockData(
      device, device->frame_width, device->frame_height, device->frame_width,
      device->frame_height, device->pixel_format, 0, 0, 0,
      device->frame_width * wire::kMemoryBytesPerPixel, 1, 1, 0, 0, 0);
  seq.delivered &= cleared == 1;

  seq.write(0xFCB4, 0x10);
  seq.write(0xFCB0, 0x09);
  device->mode_set_status = seq.delivered ? ZV_MODE_SET_DONE : ZV_MODE_SET_INCOMPLETE;
}

}  // extern "C"
