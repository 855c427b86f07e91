// SPDX-License-Identifier: MIT
// The dongle itself: register file, memory, the message decoders of its bulk
// endpoints, the answers it queues for endpoint 1, and its scan-out.
//
// Inner working chosen for this model:
//  * Memory holds 3 bytes per pixel in the order blue, green, red.
//  * Endpoint 3 carries whole messages: each bulk transfer holds one or more
//    complete messages; a message the device does not know, or one cut short,
//    ends the decoding of that transfer.
//  * Endpoint 2 is one continuous stream: a 21-byte header (which may arrive
//    in pieces) and then exactly the announced number of data bytes, in any
//    chunking. The device writes a target line into memory once the source
//    line it comes from is complete.
//  * Lines of a transfer lie one memory line apart: the mode width of
//    0xFC36/37 times 3 bytes, or the transfer's target width before any mode
//    width is set.
//  * Scaling picks the nearest source pixel below: target column x reads
//    source column x * scale / 16384 (the header's scale fields), clamped to
//    the source size; lines likewise.
//  * Register 0xFB65 steers the overlay buffer start registers: its low
//    nibble (1 or 2) names the buffer whose start 0xFB62-64 then write, its
//    high nibble (1 or 2) the buffer that is shown; 0 leaves either alone.
//  * The overlay engine reads its buffer one line ahead of the beam: screen
//    pixel (X, Y) in the window shows buffer byte start + 3 x ((Y - 1) x
//    mode width + X), which is where pictures for the window are written.
//  * The colour key is a pixel value in the mode's own format (0xFC34, and
//    8-bit palette pixels when 0xFC32 = 02); the device converts it like a
//    transferred pixel and compares it with the frame's memory pixel.
//  * Read requests and monitor-data requests queue their answer bytes for
//    endpoint 1; a read takes as many queued bytes as it asks for.
//  * Selecting the configuration resets the endpoints: a transfer cut short
//    and unread answers are dropped.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "PixelDecode.h"
#include "emu/Emulator.h"

namespace emu::detail {

struct TransferHeader {
    uint32_t address = 0;
    uint16_t srcWidth = 0, srcHeight = 0, dstWidth = 0, dstHeight = 0;
    uint16_t hScale = 0, vScale = 0;
    uint8_t code = 0;
    uint32_t length = 0;
};

constexpr size_t kHeaderSize = 21;
TransferHeader parseHeader(const uint8_t* bytes);

constexpr uint8_t kPowerOnChipId = 0x4A;  // content of 0xFC01 at power-up

class DongleModel {
public:
    DongleModel();

    void powerUp();       // registers, memory, streams and answers to their power-up state
    void resetStreams();  // drop a partial message and pending answers
    void setDecodeData(bool decode) { decodeData_ = decode; }

    // Bytes arriving on a bulk OUT endpoint (2 or 3).
    void receive(uint8_t endpoint, const uint8_t* data, size_t length);
    // Endpoint 1: moves up to `length` queued answer bytes to out.
    size_t answer(uint8_t* out, size_t length);
    size_t answersQueued() const { return answers_.size(); }

    uint8_t reg(uint16_t address) const { return regs_[address]; }
    void setReg(uint16_t address, uint8_t value) { writeRegister(address, value); }
    const std::vector<uint8_t>& memory() const { return memory_; }
    std::vector<uint8_t>& memory() { return memory_; }
    std::array<uint8_t, kEdidSize>& edid() { return edid_; }
    const Stats& stats() const { return stats_; }
    uint32_t pendingDataBytes() const { return inTransfer_ ? transfer_.remaining : 0; }

    Scanout scanout() const;
    Overlay overlay() const;
    Image frame() const;
    Image monitor() const;

private:
    struct Transfer {
        TransferHeader header;
        SourceFormat format = SourceFormat::Unknown;
        uint32_t pitch = 0;
        uint32_t remaining = 0;    // stream bytes still to come
        size_t lineBytes = 0;      // bytes of one source line
        int sourceLine = 0;        // source line being filled
        int targetLine = 0;        // next target line to write
        std::vector<int> columns;  // source column of each target column; empty for 1:1
        std::vector<uint8_t> line;
        size_t lineFill = 0;
    };

    void writeRegister(uint16_t address, uint8_t value);
    void decodeCommands(const uint8_t* data, size_t length);
    void receiveStream(const uint8_t* data, size_t length);
    void startTransfer();
    size_t feedTransfer(const uint8_t* data, size_t length);
    void completeSourceLine(const uint8_t* line);
    bool reachesPastFrame(const TransferHeader& h, uint32_t pitch) const;
    int sourceLineOf(int targetLine) const;
    uint16_t word(uint16_t low) const;  // a register pair, low byte first
    uint16_t modeWidth() const;
    uint16_t frameWidth() const;
    SourceFormat keyFormat() const;

    std::array<uint8_t, 0x10000> regs_{};
    std::vector<uint8_t> memory_;
    std::array<uint8_t, kEdidSize> edid_{};
    std::deque<uint8_t> answers_;
    Stats stats_;
    bool decodeData_ = true;

    // Overlay start registers, in 4-byte units, and the 0xFB65 selections.
    uint32_t bufferStart_[2] = {0, 0};
    int editBuffer_ = 1;
    int shownBuffer_ = 0;

    // Endpoint 2 stream.
    std::array<uint8_t, kHeaderSize> headerBytes_{};
    size_t headerFill_ = 0;
    bool inTransfer_ = false;
    Transfer transfer_;
};

}  // namespace emu::detail
