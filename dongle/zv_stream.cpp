// SPDX-License-Identifier: MIT
#include "dongle/zv_stream.h"

#include <algorithm>
#include <cstring>

#include "dongle/zv_transport.h"

namespace zv {

int TransferStream::send() {
    if (failed_) return -1;
    if (fill_ == 0) return 0;
    const int rc = zvSendStreamCall(handle_->device, wire::kDataEndpoint, buffer_, int(fill_));
    fill_ = 0;
    failed_ = rc != ZV_OK;
    return failed_ ? -1 : 0;
}

int TransferStream::append(const uint8_t* bytes, size_t n) {
    while (n > 0) {
        const size_t take = std::min(n, size_t(kStreamCallBytes) - fill_);
        std::memcpy(buffer_ + fill_, bytes, take);
        fill_ += take;
        bytes += take;
        n -= take;
        if (fill_ == size_t(kStreamCallBytes) && send() != 0) return -1;
    }
    return 0;
}

int TransferStream::add(const zv_command& transfer) {
    if (failed_ || !handle_ || !handle_->device) return -1;
    uint8_t header[wire::kTransferHeaderSize];
    const int length = zvTransferCommandHeader(handle_->device, transfer, header);
    if (fill_ + sizeof header > size_t(kStreamCallBytes) && send() != 0) return -1;
    if (append(header, sizeof header) != 0) return -1;
    // As zv_ioctl: a transfer without data is its header alone.
    if (!transfer.data || length <= 0) return 0;
    return append(static_cast<const uint8_t*>(transfer.data), size_t(length));
}

int TransferStream::finish() { return send(); }

}  // namespace zv
