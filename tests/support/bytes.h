// SPDX-License-Identifier: MIT
// Byte helpers shared by the driver tests.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// "02 00 01 FC B0 20" -> bytes.
inline Bytes hex(const std::string& text) {
    Bytes out;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte) out.push_back(uint8_t(std::stoul(byte, nullptr, 16)));
    return out;
}

// Bytes -> "02 00 01 FC B0 20", for readable failure messages.
inline std::string hexText(const Bytes& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (uint8_t b : bytes) {
        if (!s.empty()) s += ' ';
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// Runs a builder that writes into a buffer and returns the written bytes.
template <typename Build>
Bytes built(Build build) {
    uint8_t buffer[256] = {};
    const int length = build(buffer);
    return Bytes(buffer, buffer + length);
}
