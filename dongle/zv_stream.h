// SPDX-License-Identifier: MIT
// Transfers sent back to back as one byte stream on the data endpoint.
//
// The data endpoint takes a stream: a transfer header, then the pixels it
// announces, then the next header. zv_ioctl sends every header in a bulk
// call of its own and the pixels in calls of at most 64 KiB; on a real
// USB 2.0 host every call costs a fixed scheduling latency, so an update
// of many transfers spends a good part of its wire time between calls.
// A TransferStream puts exactly the bytes zv_ioctl would send for each
// transfer in turn into calls of up to kStreamCallBytes: the same stream,
// a handful of calls. A header never straddles two calls.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "dongle/wire.h"
#include "dongle/zv_ioctl.h"

namespace zv {

// The largest bulk call of a stream.
constexpr int kStreamCallBytes = wire::kDataPiece;

class TransferStream {
public:
    // buffer holds kStreamCallBytes bytes; the stream gathers its calls there.
    TransferStream(zv_handle* handle, uint8_t* buffer) : handle_(handle), buffer_(buffer) {}
    TransferStream(const TransferStream&) = delete;
    TransferStream& operator=(const TransferStream&) = delete;

    // Adds a TRANSFER command: its header and its pixels. Full calls go out
    // as they fill. 0, or -1 once a call failed: nothing more is sent.
    int add(const zv_command& transfer);
    // Sends what is gathered. 0, or -1 when that call (or one before) failed.
    int finish();

private:
    int send();
    // Appends n bytes, sending every call that fills.
    int append(const uint8_t* bytes, size_t n);

    zv_handle* handle_;
    uint8_t* buffer_;
    size_t fill_ = 0;
    bool failed_ = false;
};

}  // namespace zv
