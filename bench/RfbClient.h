// SPDX-License-Identifier: MIT
// A small RFB 3.8 client for the mirror comparison: security type None,
// Raw encoding in 32-bit true colour, pulling incremental framebuffer
// updates one request at a time. It keeps no picture: it counts updates and
// pixel bytes, and can watch one pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

class RfbClient {
public:
    ~RfbClient();

    // Connects to HOST:PORT (TCP) and runs the handshake; false with `error` set.
    bool connect(const std::string& host, int port, std::string* error);

    int width() const { return width_; }
    int height() const { return height_; }

    // Asks for the whole screen (incremental = false) or its changes.
    bool request(bool incremental);

    // Reads one server message; true when it was a framebuffer update, with
    // the counters advanced. Blocks until a message arrives, or up to
    // `timeoutMs` (negative: no limit); `*timedOut` says when none came.
    bool readMessage(int timeoutMs, bool* timedOut, std::string* error);

    // The pixel (x, y), as RRGGBB, is watched: its value in the latest
    // update that covered it.
    void watch(int x, int y) { watchX_ = x, watchY_ = y; }
    bool watchedSeen() const { return watchedSeen_; }
    uint32_t watchedPixel() const { return watched_; }

    uint64_t updates() const { return updates_; }
    uint64_t pixelBytes() const { return pixelBytes_; }

private:
    bool readFully(void* to, size_t n);
    bool writeFully(const void* from, size_t n);
    bool skip(size_t n);
    bool readRect(std::string* error);

    int fd_ = -1;
    int width_ = 0, height_ = 0;
    int watchX_ = -1, watchY_ = -1;
    bool watchedSeen_ = false;
    uint32_t watched_ = 0;
    uint64_t updates_ = 0, pixelBytes_ = 0;
    std::vector<uint8_t> line_;
};

}  // namespace bench
