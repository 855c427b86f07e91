// SPDX-License-Identifier: MIT
// The EDID decoder of ravixctl: any bytes a monitor (or a broken adapter) may answer with
// give a record, and its description, without reading beyond the bytes given.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/edid.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the given size, so that a read past it is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    edid::Info info;
    const bool decoded = edid::decode(bytes.empty() ? nullptr : bytes.data(), bytes.size(), &info);
    require(decoded == (size >= edid::kBlockSize));
    if (!decoded) return 0;
    static const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    require(info.headerValid == (std::memcmp(bytes.data(), header, sizeof header) == 0));
    require(info.manufacturer.size() == 3);
    require(info.monitorName.size() <= 13);
    require(info.standardTimings.size() <= 8);
    require(info.checksumValid == (info.badChecksumBlock < 0));
    const std::string text = edid::describe(info);
    require(!text.empty() && text.back() == '\n');
    return 0;
}
