// SPDX-License-Identifier: MIT
#include "RfbClient.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace bench {
namespace {

constexpr uint8_t kSecurityNone = 1;
constexpr int32_t kEncodingRaw = 0;
// Client messages.
constexpr uint8_t kSetPixelFormat = 0;
constexpr uint8_t kSetEncodings = 2;
constexpr uint8_t kUpdateRequest = 3;
// Server messages.
constexpr uint8_t kFramebufferUpdate = 0;
constexpr uint8_t kColourMapEntries = 1;
constexpr uint8_t kBell = 2;
constexpr uint8_t kCutText = 3;

uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
void put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v >> 8), p[1] = uint8_t(v); }
void put32(uint8_t* p, uint32_t v) { put16(p, uint16_t(v >> 16)), put16(p + 2, uint16_t(v)); }

// 32 bits per pixel, depth 24, little-endian, true colour, 8 bits of each
// primary: red at bit 16, green at 8, blue at 0.
void pixelFormat(uint8_t* f) {
    std::memset(f, 0, 16);
    f[0] = 32, f[1] = 24, f[2] = 0, f[3] = 1;
    put16(f + 4, 255), put16(f + 6, 255), put16(f + 8, 255);
    f[10] = 16, f[11] = 8, f[12] = 0;
}

}  // namespace

RfbClient::~RfbClient() {
    if (fd_ >= 0) close(fd_);
}

bool RfbClient::readFully(void* to, size_t n) {
    auto* p = static_cast<uint8_t*>(to);
    while (n) {
        ssize_t r = read(fd_, p, n);
        if (r <= 0) return false;
        p += r, n -= size_t(r);
    }
    return true;
}

bool RfbClient::writeFully(const void* from, size_t n) {
    const auto* p = static_cast<const uint8_t*>(from);
    while (n) {
        ssize_t w = write(fd_, p, n);
        if (w <= 0) return false;
        p += w, n -= size_t(w);
    }
    return true;
}

bool RfbClient::skip(size_t n) {
    uint8_t buf[4096];
    while (n) {
        size_t k = n < sizeof buf ? n : sizeof buf;
        if (!readFully(buf, k)) return false;
        n -= k;
    }
    return true;
}

bool RfbClient::connect(const std::string& host, int port, std::string* error) {
    addrinfo hints{}, *found = nullptr;
    hints.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
        *error = "cannot resolve " + host;
        return false;
    }
    for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) == 0)
            fd_ = fd;
        else if (fd >= 0)
            close(fd);
    }
    freeaddrinfo(found);
    if (fd_ < 0) {
        *error = "cannot connect to " + host + ":" + std::to_string(port);
        return false;
    }
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    char version[12];
    if (!readFully(version, 12) || std::memcmp(version, "RFB 003.", 8) != 0) {
        *error = "not an RFB server";
        return false;
    }
    if (!writeFully("RFB 003.008\n", 12)) return *error = "connection lost", false;
    uint8_t count;
    if (!readFully(&count, 1)) return *error = "connection lost", false;
    if (count == 0) {
        *error = "the server refused the connection";
        return false;
    }
    std::vector<uint8_t> types(count);
    if (!readFully(types.data(), count)) return *error = "connection lost", false;
    bool none = false;
    for (uint8_t t : types) none = none || t == kSecurityNone;
    if (!none) {
        *error = "the server does not offer security type None";
        return false;
    }
    uint8_t result[4];
    if (!writeFully(&kSecurityNone, 1) || !readFully(result, 4) || be32(result) != 0) {
        *error = "security handshake failed";
        return false;
    }
    const uint8_t shared = 1;
    uint8_t init[24];
    if (!writeFully(&shared, 1) || !readFully(init, 24)) return *error = "connection lost", false;
    width_ = be16(init);
    height_ = be16(init + 2);
    if (!skip(be32(init + 20))) return *error = "connection lost", false;  // desktop name

    uint8_t setFormat[20] = {kSetPixelFormat};
    pixelFormat(setFormat + 4);
    uint8_t setEncodings[8] = {kSetEncodings, 0};
    put16(setEncodings + 2, 1);
    put32(setEncodings + 4, uint32_t(kEncodingRaw));
    if (!writeFully(setFormat, sizeof setFormat) || !writeFully(setEncodings, sizeof setEncodings))
        return *error = "connection lost", false;
    return true;
}

bool RfbClient::request(bool incremental) {
    uint8_t m[10] = {kUpdateRequest, uint8_t(incremental ? 1 : 0)};
    put16(m + 2, 0), put16(m + 4, 0), put16(m + 6, uint16_t(width_)), put16(m + 8, uint16_t(height_));
    return writeFully(m, sizeof m);
}

bool RfbClient::readRect(std::string* error) {
    uint8_t h[12];
    if (!readFully(h, 12)) return *error = "connection lost", false;
    const int x = be16(h), y = be16(h + 2), w = be16(h + 4), rows = be16(h + 6);
    const int32_t encoding = int32_t(be32(h + 8));
    if (encoding != kEncodingRaw) {
        *error = "the server sent encoding " + std::to_string(encoding) + ", not Raw";
        return false;
    }
    const size_t lineBytes = size_t(w) * 4;
    line_.resize(lineBytes);
    for (int row = 0; row < rows; ++row) {
        if (!readFully(line_.data(), lineBytes)) return *error = "connection lost", false;
        if (y + row == watchY_ && watchX_ >= x && watchX_ < x + w) {
            const uint8_t* p = &line_[size_t(watchX_ - x) * 4];
            watched_ = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];  // little-endian 0x00RRGGBB
            watchedSeen_ = true;
        }
    }
    pixelBytes_ += lineBytes * size_t(rows);
    return true;
}

bool RfbClient::readMessage(int timeoutMs, bool* timedOut, std::string* error) {
    *timedOut = false;
    if (timeoutMs >= 0) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) == 0) {
            *timedOut = true;
            return false;
        }
    }
    uint8_t type;
    if (!readFully(&type, 1)) return *error = "connection lost", false;
    uint8_t head[7];
    switch (type) {
        case kFramebufferUpdate: {
            if (!readFully(head, 3)) return *error = "connection lost", false;
            const int rects = be16(head + 1);
            for (int i = 0; i < rects; ++i)
                if (!readRect(error)) return false;
            ++updates_;
            return true;
        }
        case kColourMapEntries:
            if (!readFully(head, 5) || !skip(size_t(be16(head + 3)) * 6)) return *error = "connection lost", false;
            return false;
        case kBell: return false;
        case kCutText:
            if (!readFully(head, 7) || !skip(be32(head + 3))) return *error = "connection lost", false;
            return false;
        default: *error = "unknown server message " + std::to_string(type); return false;
    }
}

}  // namespace bench
