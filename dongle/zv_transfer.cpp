// SPDX-License-Identifier: MIT
#include "dongle/zv_transfer.h"

#include <cstdlib>

#include "dongle/registers.h"
#include "dongle/wire.h"
#include "dongle/zv_log.h"
#include "dongle/zv_transport.h"

namespace {

// Byte address of pixel (x, y): the frame holds 3 bytes per pixel whatever
// the source format, so x counts 3 bytes; pitch is frame_width x 3.
uint32_t targetAddress(int x, int y, int pitch) {
    return uint32_t(int64_t(y) * pitch + int64_t(x) * wire::kMemoryBytesPerPixel);
}

// Length to announce: the given one, or the whole source rectangle.
int dataLength(int length, int srcWidth, int srcHeight, int bytesPerPixel) {
    return length != 0 ? length : srcWidth * srcHeight * bytesPerPixel;
}

// Scale field for an integer shrink factor of the zero-filled transfer.
uint16_t factorScale(int factor) {
    switch (factor) {
        case 2: return 0x2000;
        case 4: return 0x1000;
        case 8: return 0x3000;
        default: return wire::kScaleOne;
    }
}

// Sends length bytes of data after a header, in pieces of at most 1 MiB.
int sendPieces(zv_device* device, const uint8_t* data, int length) {
    while (length > 0) {
        const int piece = length < wire::kDataPiece ? length : wire::kDataPiece;
        const int rc = zvZorvek_VGA_TX_Data(device, piece, data);
        if (rc != 0) return rc;
        data += piece;
        length -= piece;
    }
    return 0;
}

int overlayBytesPerPixel(int format) {
    switch (format) {
        case 2: return 4;
        case 3: return 2;
        case 4: return 2;
        case 5: return 1;
        default: return 3;
    }
}

// A key's three bytes, bits 0-7 first.
uint32_t keyValue(const uint8_t* key) { return uint32_t(key[0]) | uint32_t(key[1]) << 8 | uint32_t(key[2]) << 16; }

}  // namespace

extern "C" {

int zvTransferBlock(zv_device* device, int src_width, int src_height, int dst_width, int dst_height, int pixel_format,
                    int, int x, int y, int pitch, int scale_x, int scale_y, const void* data, int, int length) {
    length = dataLength(length, src_width, src_height, wire::pixelFormatInfo(pixel_format).bytesPerPixel);
    const int rc = zvZorvek_VGA_TX_Cmd(device, targetAddress(x, y, pitch), src_width, src_height, dst_width, dst_height,
                                       scale_x, scale_y, pixel_format, length);
    if (rc != ZV_OK || !data) return rc;
    return sendPieces(device, static_cast<const uint8_t*>(data), length);
}

int zvTransferBlockData(zv_device* device, int src_width, int src_height, int dst_width, int dst_height,
                        int pixel_format, int, int x, int y, int pitch, int factor_x, int factor_y, int header_only,
                        int, int length) {
    length = dataLength(length, src_width, src_height, wire::pixelFormatInfo(pixel_format).bytesPerPixel);
    if (zvZorvek_VGA_TX_Cmd(device, targetAddress(x, y, pitch), src_width, src_height, dst_width, dst_height,
                            factorScale(factor_x), factorScale(factor_y), pixel_format, length) != ZV_OK)
        return 0;
    if (header_only) return 1;
    // One 64 KiB block of zeros is sent again and again.
    void* zeros = calloc(1, wire::kUsbChunk);
    if (!zeros) return 0;
    int ok = 1;
    while (length > 0) {
        const int piece = length < wire::kUsbChunk ? length : wire::kUsbChunk;
        if (SendBlockCommand(device, wire::kDataEndpoint, zeros, 0, piece) != ZV_OK) {
            ok = 0;
            break;
        }
        length -= piece;
    }
    free(zeros);
    return ok;
}

int zvZorvek_VGA_TX_Cmd(zv_device* device, uint32_t address, int src_width, int src_height, int dst_width,
                        int dst_height, int scale_x, int scale_y, int pixel_format, int length) {
    uint8_t bytes[wire::kTransferHeaderSize];
    zvTransferHeaderBytes(bytes, address, src_width, src_height, dst_width, dst_height, scale_x, scale_y, pixel_format,
                          length);
    return SendBlockCommand(device, wire::kDataEndpoint, bytes, 0, sizeof bytes);
}

void zvTransferHeaderBytes(uint8_t* bytes, uint32_t address, int src_width, int src_height, int dst_width,
                           int dst_height, int scale_x, int scale_y, int pixel_format, int length) {
    wire::TransferHeader header;
    header.address = address;
    header.srcWidth = uint32_t(src_width);
    header.srcHeight = uint32_t(src_height);
    header.dstWidth = uint32_t(dst_width);
    header.dstHeight = uint32_t(dst_height);
    header.scaleX = uint32_t(scale_x);
    header.scaleY = uint32_t(scale_y);
    header.code = wire::pixelFormatInfo(pixel_format).headerCode;
    header.length = uint32_t(length);
    wire::putTransferHeader(bytes, header);
}

int zvTransferBlockHeader(uint8_t* bytes, int src_width, int src_height, int dst_width, int dst_height,
                          int pixel_format, int x, int y, int pitch, int scale_x, int scale_y) {
    const int length = dataLength(0, src_width, src_height, wire::pixelFormatInfo(pixel_format).bytesPerPixel);
    zvTransferHeaderBytes(bytes, targetAddress(x, y, pitch), src_width, src_height, dst_width, dst_height, scale_x,
                          scale_y, pixel_format, length);
    return length;
}

int zvZorvek_VGA_TX_Data(zv_device* device, int length, const void* data) {
    if (length == 0) return 0;
    if (!data) return length;
    return SendBlockCommand(device, wire::kDataEndpoint, data, 1, length);
}

int zvZorvek_VGA_Overlay_Cmd(zv_device* device, uint32_t start, int left, int top, int right, int bottom,
                             const uint8_t* second_key, const uint8_t* color_key, int buffer) {
    uint8_t list[wire::kAddressedListHeader + 3 * 21];
    uint8_t* p = wire::beginAddressedList(list);
    if (color_key) p = wire::putAddressedValue(p, reg::kOverlayColorKeyValue, keyValue(color_key), 3);
    if (second_key) p = wire::putAddressedValue(p, reg::kOverlaySecondKeyValue, keyValue(second_key), 3);
    p = wire::putAddressedValue(p, reg::kOverlayTop, uint32_t(top), 2);
    p = wire::putAddressedValue(p, reg::kOverlayLeft, uint32_t(left), 2);
    p = wire::putAddressedValue(p, reg::kOverlayBottom, uint32_t(bottom), 2);
    p = wire::putAddressedValue(p, reg::kOverlayRight, uint32_t(right), 2);
    // The selection brackets the start address: buffer 1 (0) is edited while
    // buffer 2 shows, then shown; buffer 2 (1) the other way round.
    if (buffer == 0 || buffer == 1) {
        const int edited = buffer + 1, other = 2 - buffer;
        p = wire::putAddressedEntry(p, reg::kOverlaySelect, reg::overlaySelect(edited, other));
        p = wire::putAddressedValue(p, reg::kOverlayStart, start, 3);
        p = wire::putAddressedEntry(p, reg::kOverlaySelect, reg::overlaySelect(other, edited));
    }
    p = wire::putAddressedEntry(p, reg::kOverlayCommit, reg::kOverlayCommitValue);
    p = wire::putAddressedEntry(
        p, reg::kOverlayControl,
        reg::kOverlayOn | (color_key ? reg::kOverlayColorKey : 0) | (second_key ? reg::kOverlaySecondKey : 0));
    const int length = wire::endAddressedList(list, p);
    return SendBlockCommand(device, wire::kRegisterEndpoint, list, 0, length);
}

int zvDoOverlay(zv_device* device) {
    const int bytesPerPixel = overlayBytesPerPixel(device->req_format);
    uint32_t base = uint32_t(device->frame_width) * uint32_t(device->frame_height) * 3u;
    if (device->overlay_double_buffer) base <<= device->overlay_toggle;
    const int length = device->req_src_width * device->req_src_height * bytesPerPixel;
    const uint8_t key[3] = {uint8_t(device->req_color_key), uint8_t(device->req_color_key >> 8),
                            uint8_t(device->req_color_key >> 16)};
    const int x = uint16_t(device->req_x);
    const int y = uint16_t(device->req_y);

    // The overlay engine reads each window line from the buffer line above it, so the picture
    // starts one line above the window's top line. A window on the screen's top line would so be
    // written before the buffer, into the frame's last line for buffer 1, and the desktop's bottom
    // line would show video: its buffer starts one line later (in whole 4-byte units) instead.
    uint32_t start = base;
    if (y == 0) start = (base + 3u * uint32_t(device->frame_width) + 3u) & ~3u;
    const uint32_t address = start + uint32_t(3 * ((int64_t(y) - 1) * device->frame_width + x));
    int rc = zvZorvek_VGA_TX_Cmd(device, address, device->req_src_width, device->req_src_height, device->req_dst_width,
                                 device->req_dst_height, device->req_scale_x, device->req_scale_y, device->req_format,
                                 length);
    if (rc != 0) {
        zv_log(ZV_LOG_ERROR, "KVQ: %s: overlay command phase error\n", "zvDoOverlay");
        return rc;
    }
    rc = sendPieces(device, static_cast<const uint8_t*>(device->req_data), length);
    if (rc != 0) {
        zv_log(ZV_LOG_ERROR, "KVQ: %s: overlay data phase error\n", "zvDoOverlay");
        return rc;
    }
    rc = zvZorvek_VGA_Overlay_Cmd(device, start / 4, uint16_t(x), uint16_t(y), uint16_t(x + device->req_dst_width - 1),
                                  uint16_t(y + device->req_dst_height - 1), nullptr, key, device->overlay_toggle);
    if (rc != 0) {
        zv_log(ZV_LOG_ERROR, "KVQ: %s: overlay command phase 2 error\n", "zvDoOverlay");
        return rc;
    }
    device->overlay_toggle ^= 1;
    return 0;
}

}  // extern "C"
