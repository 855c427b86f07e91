// SPDX-License-Identifier: MIT
#include "dongle/zv_ioctl.h"

#include <cstdlib>
#include <cstring>

#include "dongle/registers.h"
#include "dongle/wire.h"
#include "dongle/zv_log.h"
#include "dongle/zv_sleep.h"
#include "dongle/zv_transfer.h"
#include "dongle/zv_transport.h"
#include "modes/zv_modes.h"

namespace {

constexpr unsigned kOverlayOffPauseUs = 100000;

// The mode set reports how it ended in the device record; a mode that was
// not completely programmed is a failure, so the caller does not go on
// sending pictures laid out for it.
int setMode(zv_device* device, const zv_command& c) {
    zv_log(ZV_LOG_ERROR, "KVQ: %s\n", "zv_handle_command");
    zvVgaModeSetting_DDR(device, unsigned(c.word1));
    return device->mode_set_status == ZV_MODE_SET_DONE ? 0 : -1;
}

// The words a transfer and an overlay request share: target rectangle,
// pixels and scales.
void copyTargetAndScales(zv_device* device, const zv_command& c) {
    device->req_dst_width = c.word1;
    device->req_dst_height = c.word2;
    device->req_x = c.word3;
    device->req_y = c.word4;
    device->req_data = c.data;
    device->req_scale_x = c.word10;
    device->req_scale_y = c.word11;
}

void takeTransfer(zv_device* device, const zv_command& c) {
    copyTargetAndScales(device, c);
    device->req_src_width = c.word5;
    device->req_src_height = c.word6;
}

int framePitch(const zv_device* device) { return device->frame_width * wire::kMemoryBytesPerPixel; }

int transfer(zv_device* device, const zv_command& c) {
    takeTransfer(device, c);
    const int rc =
        zvTransferBlock(device, device->req_src_width, device->req_src_height, device->req_dst_width,
                        device->req_dst_height, device->pixel_format, 0, device->req_x, device->req_y,
                        framePitch(device), device->req_scale_x, device->req_scale_y, device->req_data, 0, 0);
    return rc != 0 ? -1 : 0;
}

int overlay(zv_device* device, const zv_command& c) {
    copyTargetAndScales(device, c);
    device->req_format = c.word5;
    device->req_src_width = c.word6;
    device->req_src_height = c.word7;
    device->req_color_key = c.word9;
    if (device->req_format == RVCMD_OVERLAY_OFF) {
        WriteRegisterByte(device, reg::kOverlayControl, reg::kOverlayOff);
        zv::sleepMicroseconds(kOverlayOffPauseUs);
        return 0;
    }
    return zvDoOverlay(device) != 0 ? -1 : 0;
}

int readEdid(zv_device* device, const zv_command& c) {
    device->req_data = c.data;
    if (!c.data) return -1;
    uint8_t* buffer = static_cast<uint8_t*>(malloc(wire::kEdidSize));
    if (!buffer) return -1;
    const int rc = zvReadEDID(device, buffer, wire::kEdidSize);
    // The destination receives the block only when it was read: a failed read
    // leaves the caller's bytes as they were.
    if (rc == 0) memcpy(c.data, buffer, wire::kEdidSize);
    free(buffer);
    return rc == 0 ? 0 : -1;
}

}  // namespace

extern "C" int zv_ioctl(zv_handle* handle, unsigned long request, zv_command* command) {
    // Only request 0 exists; anything else is refused without doing anything.
    if (request != 0 || !handle || !handle->device || !command) return -1;
    zv_device* device = handle->device;
    switch (command->cmd) {
        case RVCMD_SETMODE: return setMode(device, *command);
        case RVCMD_TRANSFER: return transfer(device, *command);
        case RVCMD_OVERLAY: return overlay(device, *command);
        case RVCMD_READEDID: return readEdid(device, *command);
        default: return 0;
    }
}

int zvTransferCommandHeader(zv_device* device, const zv_command& command, uint8_t* header) {
    takeTransfer(device, command);
    return zvTransferBlockHeader(header, device->req_src_width, device->req_src_height, device->req_dst_width,
                                 device->req_dst_height, device->pixel_format, device->req_x, device->req_y,
                                 framePitch(device), device->req_scale_x, device->req_scale_y);
}
