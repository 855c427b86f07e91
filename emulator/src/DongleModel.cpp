// SPDX-License-Identifier: MIT
#include "DongleModel.h"

#include <algorithm>
#include <cstring>

#include "Edid.h"
#include "Registers.h"

namespace emu::detail {

namespace {

// Emulates the dongle from its bulk endpoints to the picture on the monitor. Endpoint 3 bytes are
// decoded into register writes and into replies that queue up for answer(), while endpoint 2 bytes
// pass through a state machine that gathers a header and then stores picture lines in memory. The
// registers join the two: a transfer takes its memory pitch from the mode registers when its
// header completes, so the mode has to be set before the picture is sent. The scan-out methods
// change nothing and rebuild the picture from registers and memory.
uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le24(const uint8_t* p) { return le16(p) | uint32_t(p[2]) << 16; }

// Message codes on endpoint 3.
constexpr uint8_t kRegisterWrite = 0x02;
constexpr uint8_t kIndexedList = 0x04;
constexpr uint8_t kRegisterRead = 0x05;
constexpr uint8_t kAddressedList = 0x22;
constexpr uint8_t kMonitorData = 0x23;
// Endpoint 2.
constexpr uint8_t kTransferHeader = 0x11;

// Scale value of a 1:1 copy. A scale of 8192 moves half a source pixel per target pixel and so
// doubles the size.
constexpr int kUnity = 16384;

}  // namespace

TransferHeader parseHeader(const uint8_t* b) {
    TransferHeader h;
    h.address = le24(b + 1);
    h.srcWidth = uint16_t(le16(b + 5));
    h.srcHeight = uint16_t(le16(b + 7));
    h.dstWidth = uint16_t(le16(b + 9));
    h.dstHeight = uint16_t(le16(b + 11));
    h.hScale = uint16_t(le16(b + 13));
    h.vScale = uint16_t(le16(b + 15));
    h.code = b[17];
    h.length = le24(b + 18);
    return h;
}

DongleModel::DongleModel() : memory_(kMemorySize, 0), edid_(monitorEdid()) { powerUp(); }

void DongleModel::powerUp() {
    regs_.fill(0);
    regs_[regs::kChipId] = kPowerOnChipId;
    std::fill(memory_.begin(), memory_.end(), 0);
    bufferStart_[0] = bufferStart_[1] = 0;
    editBuffer_ = 1;
    shownBuffer_ = 0;
    stats_ = Stats{};
    resetStreams();
}

void DongleModel::resetStreams() {
    answers_.clear();
    headerFill_ = 0;
    inTransfer_ = false;
    transfer_ = Transfer{};
}

void DongleModel::writeRegister(uint16_t address, uint8_t value) {
    regs_[address] = value;
    if (address == regs::kOverlaySelect) {
        if (int edit = regs::editedBuffer(value); edit == 1 || edit == 2) editBuffer_ = edit;
        if (int shown = regs::shownBuffer(value); shown == 1 || shown == 2) shownBuffer_ = shown;
    } else if (address >= regs::kOverlayStart && address < regs::kOverlayStart + 3) {
        int shift = (address - regs::kOverlayStart) * 8;
        uint32_t& start = bufferStart_[editBuffer_ - 1];
        start = (start & ~(0xFFu << shift)) | uint32_t(value) << shift;
    }
}

void DongleModel::receive(uint8_t endpoint, const uint8_t* data, size_t length) {
    if (endpoint == 3)
        decodeCommands(data, length);
    else if (endpoint == 2)
        receiveStream(data, length);
}

size_t DongleModel::answer(uint8_t* out, size_t length) {
    size_t n = std::min(length, answers_.size());
    std::copy_n(answers_.begin(), n, out);
    answers_.erase(answers_.begin(), answers_.begin() + n);
    return n;
}

void DongleModel::decodeCommands(const uint8_t* d, size_t length) {
    size_t pos = 0;
    while (pos < length) {
        const uint8_t* m = d + pos;
        size_t left = length - pos;
        size_t size = 0;
        switch (m[0]) {
            case kRegisterWrite:  // 02 00 01 high low value
                size = 6;
                if (left < size) break;
                writeRegister(uint16_t(m[3] << 8 | m[4]), m[5]);
                ++stats_.registerWrites;
                break;
            case kRegisterRead:  // 05 low high
                size = 3;
                if (left < size) break;
                answers_.push_back(regs_[le16(m + 1)]);
                ++stats_.registerReads;
                break;
            case kMonitorData:  // 23 00 00 00
                size = 4;
                if (left < size) break;
                answers_.insert(answers_.end(), edid_.begin(), edid_.end());
                ++stats_.edidRequests;
                break;
            case kAddressedList:  // 22 n, n x (high low value)
                size = left < 2 ? 2 : 2 + 3 * size_t(m[1]);
                if (left < size) break;
                for (size_t i = 0; i < m[1]; ++i) {
                    const uint8_t* e = m + 2 + 3 * i;
                    writeRegister(uint16_t(e[0] << 8 | e[1]), e[2]);
                }
                ++stats_.addressedLists;
                break;
            case kIndexedList:  // 04 bytes 00, (index value) pairs in page 0xFC
                size = left < 3 ? 3 : 3 + size_t(m[1]);
                if (left < size) break;
                if (m[1] & 1) ++stats_.protocolErrors;  // half a pair: its index is ignored
                for (size_t i = 0; i + 1 < m[1]; i += 2) writeRegister(uint16_t(0xFC00 | m[3 + i]), m[4 + i]);
                ++stats_.indexedLists;
                break;
            default: ++stats_.protocolErrors; return;
        }
        if (left < size) {  // cut short: the rest of this transfer is not understood
            ++stats_.protocolErrors;
            return;
        }
        pos += size;
    }
}

void DongleModel::receiveStream(const uint8_t* d, size_t length) {
    while (length) {
        if (inTransfer_) {
            size_t used = feedTransfer(d, length);
            d += used;
            length -= used;
            continue;
        }
        if (headerFill_ == 0 && d[0] != kTransferHeader) {
            ++stats_.protocolErrors;  // not a header: the rest of this transfer is dropped
            return;
        }
        size_t n = std::min(length, kHeaderSize - headerFill_);
        std::memcpy(headerBytes_.data() + headerFill_, d, n);
        headerFill_ += n;
        d += n;
        length -= n;
        if (headerFill_ == kHeaderSize) startTransfer();
    }
}

uint16_t DongleModel::word(uint16_t low) const { return uint16_t(regs_[low + 1] << 8 | regs_[low]); }

uint16_t DongleModel::modeWidth() const { return word(regs::kModeWidth); }

// Memory lines are as long as the display is wide, except in the two
// 1400 x 1050 layouts: the 8-bit frame (palette on) of the 1408-wide
// display is 1400 pixels wide, the 16-bit frame of the 1400-wide display
// 1408.
uint16_t DongleModel::frameWidth() const {
    const uint16_t width = modeWidth();
    const int height = word(regs::kModeHeight);
    if (height != 1050) return width;
    const bool eightBit = regs_[regs::kPalette] == regs::kPaletteOn;
    if (width == 1408 && eightBit) return 1400;
    if (width == 1400 && !eightBit) return 1408;
    return width;
}

void DongleModel::startTransfer() {
    headerFill_ = 0;
    ++stats_.transferHeaders;
    Transfer t;
    t.header = parseHeader(headerBytes_.data());
    const TransferHeader& h = t.header;
    uint64_t pixels = uint64_t(h.srcWidth) * h.srcHeight;
    t.format = sourceFormatFor(h.code, h.length, pixels);
    if (t.format == SourceFormat::Unknown) ++stats_.protocolErrors;
    uint16_t width = modeWidth() ? frameWidth() : h.dstWidth;
    t.pitch = uint32_t(width) * 3;
    if (reachesPastFrame(h, t.pitch)) ++stats_.pastFrameHeaders;
    t.remaining = h.length;
    t.lineBytes = size_t(h.srcWidth) * bytesPerPixel(t.format);
    t.line.resize(t.lineBytes);
    bool unitColumns = h.srcWidth == h.dstWidth && (h.hScale == kUnity || h.hScale == 0);
    if (!unitColumns && h.dstWidth) {
        uint32_t scale = h.hScale ? h.hScale : uint32_t(h.srcWidth) * kUnity / h.dstWidth;
        t.columns.resize(h.dstWidth);
        for (int x = 0; x < h.dstWidth; ++x)
            t.columns[x] = int(std::min<uint64_t>(uint64_t(x) * scale / kUnity, h.srcWidth - 1u));
    }
    transfer_ = std::move(t);
    inTransfer_ = true;
    if (transfer_.remaining == 0) {
        inTransfer_ = false;
        ++stats_.transfersDone;
    }
}

// Whether a rectangle's last line ends beyond the frame that is scanned out:
// memory there holds the overlay buffers, which only the overlay's own
// transfers write.
bool DongleModel::reachesPastFrame(const TransferHeader& h, uint32_t pitch) const {
    Scanout s = scanout();
    if (s.width == 0 || s.height == 0 || h.dstWidth == 0 || h.dstHeight == 0) return false;
    uint64_t end = h.address + uint64_t(h.dstHeight - 1) * pitch + uint64_t(h.dstWidth) * 3;
    return end > uint64_t(s.pitch) * s.height;
}

int DongleModel::sourceLineOf(int targetLine) const {
    const TransferHeader& h = transfer_.header;
    if (h.srcHeight == h.dstHeight && (h.vScale == kUnity || h.vScale == 0)) return targetLine;
    uint32_t scale = h.vScale ? h.vScale : (h.dstHeight ? uint32_t(h.srcHeight) * kUnity / h.dstHeight : 0);
    return int(std::min<uint64_t>(uint64_t(targetLine) * scale / kUnity, h.srcHeight - 1u));
}

// Takes stream bytes of the current transfer; returns how many it used.
size_t DongleModel::feedTransfer(const uint8_t* d, size_t length) {
    Transfer& t = transfer_;
    size_t take = std::min<size_t>(length, t.remaining);
    t.remaining -= uint32_t(take);
    stats_.dataBytes += take;
    const uint8_t* p = d;
    size_t left = take;
    bool decoding = decodeData_ && t.lineBytes && t.format != SourceFormat::Unknown;
    while (decoding && left && t.sourceLine < t.header.srcHeight) {
        if (t.lineFill == 0 && left >= t.lineBytes) {  // a whole line inside this chunk
            completeSourceLine(p);
            p += t.lineBytes;
            left -= t.lineBytes;
            continue;
        }
        size_t n = std::min(left, t.lineBytes - t.lineFill);
        std::memcpy(t.line.data() + t.lineFill, p, n);
        t.lineFill += n;
        p += n;
        left -= n;
        if (t.lineFill == t.lineBytes) {
            t.lineFill = 0;
            completeSourceLine(t.line.data());
        }
    }
    if (t.remaining == 0) {
        inTransfer_ = false;
        ++stats_.transfersDone;
    }
    return take;
}

// A source line is complete: write every target line that comes from it.
void DongleModel::completeSourceLine(const uint8_t* line) {
    Transfer& t = transfer_;
    const TransferHeader& h = t.header;
    const int* columns = t.columns.empty() ? nullptr : t.columns.data();
    while (t.targetLine < h.dstHeight && sourceLineOf(t.targetLine) == t.sourceLine) {
        uint64_t base = h.address + uint64_t(t.targetLine) * t.pitch;
        ++t.targetLine;
        if (base >= memory_.size()) continue;
        int count = int(std::min<uint64_t>(h.dstWidth, (memory_.size() - base) / 3));
        if (!columns) count = std::min<int>(count, h.srcWidth);
        convertLine(t.format, line, h.srcWidth, columns, count, memory_.data() + base);
    }
    ++t.sourceLine;
}

// ---- Scan-out -------------------------------------------------------------

Scanout DongleModel::scanout() const {
    Scanout s;
    s.width = modeWidth();
    s.height = word(regs::kModeHeight);
    s.format = regs_[regs::kFormat];
    s.eightBit = regs_[regs::kPalette] == regs::kPaletteOn;
    s.pitch = frameWidth() * 3;
    int hTotal = word(regs::kHTotal), vTotal = word(regs::kVTotal);
    if (hTotal == 0 && vTotal == 0) return s;  // no timing programmed
    Timing& t = s.timing;
    t.hActive = word(regs::kHActive) + 1;
    t.hBackPorch = regs_[regs::kHBackPorch];
    t.hSyncWidth = regs_[regs::kHSyncWidth] + 1;
    t.hTotal = hTotal + 1;
    t.vActive = word(regs::kVActive) + 1;
    t.vBackPorch = regs_[regs::kVBackPorch] + 1;
    t.vSyncWidth = regs_[regs::kVSyncWidth] + 1;
    t.vTotal = vTotal + 1;
    double f3 = regs_[regs::kClockDivider1], f4 = regs_[regs::kClockMultiplier1], f6 = regs_[regs::kClockDivider2],
           f7 = regs_[regs::kClockMultiplier2];
    if (f3 > 0 && f6 > 0) t.pixelClockHz = 12e6 * (f4 / f3) * (f7 / f6);
    t.refreshHz = t.pixelClockHz / (double(t.hTotal) * t.vTotal);
    return s;
}

Overlay DongleModel::overlay() const {
    Overlay o;
    uint8_t control = regs_[regs::kOverlayControl];
    o.on = control & regs::kOverlayShown;
    o.keyed = control & regs::kOverlayKeyed;
    o.secondKeyed = control & regs::kOverlaySecondKeyed;
    o.top = word(regs::kOverlayTop);
    o.left = word(regs::kOverlayLeft);
    o.bottom = word(regs::kOverlayBottom);
    o.right = word(regs::kOverlayRight);
    o.shownBuffer = shownBuffer_;
    o.bufferStart[0] = bufferStart_[0] * 4;
    o.bufferStart[1] = bufferStart_[1] * 4;
    for (int i = 0; i < 3; ++i) {
        o.key[i] = regs_[regs::kOverlayKey + i];
        o.secondKey[i] = regs_[regs::kOverlaySecondKey + i];
    }
    return o;
}

SourceFormat DongleModel::keyFormat() const {
    switch (regs_[regs::kFormat]) {
        case 0x0E: return SourceFormat::Bgrx32;
        case 0x08: return SourceFormat::Rgb24;
        case 0x04: return regs_[regs::kPalette] == regs::kPaletteOn ? SourceFormat::Palette332 : SourceFormat::Rgb565;
        default: return SourceFormat::Bgr24;
    }
}

Image DongleModel::frame() const {
    Scanout s = scanout();
    // Lines past the end of memory are not scanned out.
    int lines = s.pitch ? int(std::min<size_t>(s.height, memory_.size() / size_t(s.pitch))) : 0;
    Image image(s.width, lines);
    for (int y = 0; y < lines; ++y) {
        for (int x = 0; x < s.width; ++x) {
            size_t a = size_t(y) * s.pitch + size_t(x) * 3;
            image.set(x, y, Rgb{memory_[a + 2], memory_[a + 1], memory_[a]});
        }
    }
    return image;
}

Image DongleModel::monitor() const {
    Image image = frame();
    Overlay o = overlay();
    if (!o.on || o.shownBuffer == 0 || image.empty()) return image;
    SourceFormat format = keyFormat();
    uint8_t keys[2][3];
    const uint8_t raw[2][4] = {{o.key[0], o.key[1], o.key[2], 0}, {o.secondKey[0], o.secondKey[1], o.secondKey[2], 0}};
    decodePixel(format, raw[0], 1, 0, keys[0]);
    decodePixel(format, raw[1], 1, 0, keys[1]);
    int64_t start = o.bufferStart[o.shownBuffer - 1];
    int width = image.width;
    int right = std::min(o.right, width - 1), bottom = std::min(o.bottom, image.height - 1);
    for (int y = o.top; y <= bottom; ++y) {
        for (int x = o.left; x <= right; ++x) {
            const uint8_t* f = &memory_[size_t(y) * width * 3 + size_t(x) * 3];
            bool keyHit =
                (o.keyed && std::memcmp(f, keys[0], 3) == 0) || (o.secondKeyed && std::memcmp(f, keys[1], 3) == 0);
            if ((o.keyed || o.secondKeyed) && !keyHit) continue;
            int64_t a = start + 3 * ((int64_t(y) - 1) * width + x);
            Rgb c;
            if (a >= 0 && a + 3 <= int64_t(memory_.size())) c = Rgb{memory_[a + 2], memory_[a + 1], memory_[a]};
            image.set(x, y, c);
        }
    }
    return image;
}

}  // namespace emu::detail
