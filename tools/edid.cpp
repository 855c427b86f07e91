// SPDX-License-Identifier: MIT
#include "tools/edid.h"

#include <algorithm>
#include <cstdio>

namespace edid {
namespace {

constexpr uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr size_t kStandardTimings = 38;  // eight 2-byte slots
constexpr size_t kDescriptors = 54;      // four 18-byte descriptors
constexpr size_t kDescriptorSize = 18;
constexpr uint8_t kNameTag = 0xFC;

bool blockSumsToZero(const uint8_t* block) {
  unsigned sum = 0;
  for (size_t i = 0; i < kBlockSize; ++i) sum += block[i];
  return (sum & 0xFF) == 0;
}

// Three letters of five bits each, 1 = 'A'.
std::string manufacturerId(uint8_t hi, uint8_t lo) {
  const unsigned w = unsigned(hi) << 8 | lo;
  std::string id;
  for (int shift : {10, 5, 0}) {
    const unsigned letter = (w >> shift) & 0x1F;
    id += (letter >= 1 && letter <= 26) ? char('A' + letter - 1) : '?';
  }
  return id;
}

// Slot bytes: (width / 8 - 31), then aspect ratio in bits 7-6 and
// refresh - 60 in bits 5-0. 01 01 (and 00 00) mark an unused slot.
bool standardTiming(const uint8_t* slot, int version, int revision, StandardTiming* t) {
  if ((slot[0] == 0x01 && slot[1] == 0x01) || slot[0] == 0x00) return false;
  t->width = (slot[0] + 31) * 8;
  switch (slot[1] >> 6) {
    case 0:  // 16:10 since 1.3, 1:1 before
      t->height = (version > 1 || revision >= 3) ? t->width * 10 / 16 : t->width;
      break;
    case 1: t->height = t->width * 3 / 4; break;
    case 2: t->height = t->width * 4 / 5; break;
    default: t->height = t->width * 9 / 16; break;
  }
  t->refreshHz = (slot[1] & 0x3F) + 60;
  return true;
}

// A detailed timing descriptor: pixel clock in 10 kHz units, then the
// active and blanking sizes with their high nibbles packed in bytes 4 and 7.
DetailedTiming detailedTiming(const uint8_t* d) {
  DetailedTiming t;
  t.pixelClockKHz = (d[0] | d[1] << 8) * 10;
  t.hActive = d[2] | (d[4] & 0xF0) << 4;
  t.hBlank = d[3] | (d[4] & 0x0F) << 8;
  t.vActive = d[5] | (d[7] & 0xF0) << 4;
  t.vBlank = d[6] | (d[7] & 0x0F) << 8;
  const double total = double(t.hActive + t.hBlank) * double(t.vActive + t.vBlank);
  t.refreshHz = total > 0 ? t.pixelClockKHz * 1000.0 / total : 0;
  return t;
}

// Text of a display descriptor: up to 13 characters ended by a line feed.
std::string descriptorText(const uint8_t* d) {
  std::string text;
  for (size_t i = 5; i < kDescriptorSize && d[i] != 0x0A; ++i)
    text += (d[i] >= 0x20 && d[i] < 0x7F) ? char(d[i]) : '?';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

bool decode(const uint8_t* data, size_t size, Info* info) {
  *info = Info{};
  if (!data || size < kBlockSize) return false;
  const uint8_t* b = data;
  info->headerValid = true;
  for (size_t i = 0; i < sizeof kHeader; ++i) info->headerValid &= b[i] == kHeader[i];
  info->manufacturer = manufacturerId(b[8], b[9]);
  info->productCode = uint16_t(b[10] | b[11] << 8);
  info->serialNumber = uint32_t(b[12]) | uint32_t(b[13]) << 8 | uint32_t(b[14]) << 16 |
                       uint32_t(b[15]) << 24;
  info->week = b[16];
  info->year = 1990 + b[17];
  info->version = b[18];
  info->revision = b[19];

  for (size_t slot = 0; slot < 8; ++slot) {
    StandardTiming t;
    if (standardTiming(b + kStandardTimings + 2 * slot, info->version, info->revision, &t))
      info->standardTimings.push_back(t);
  }
  for (size_t i = 0; i < 4; ++i) {
    const uint8_t* d = b + kDescriptors + i * kDescriptorSize;
    if (d[0] | d[1]) {
      if (!info->hasPreferredMode) {
        info->hasPreferredMode = true;
        info->preferredMode = detailedTiming(d);
      }
    } else if (d[3] == kNameTag && info->monitorName.empty()) {
      info->monitorName = descriptorText(d);
    }
  }

  info->extensionBlocks = b[126];
  const size_t blocksPresent = size / kBlockSize;
  const size_t blocksToCheck =
      std::min(blocksPresent, size_t(1) + size_t(info->extensionBlocks));
  for (size_t i = 0; i < blocksToCheck; ++i) {
    if (!blockSumsToZero(data + i * kBlockSize)) {
      info->badChecksumBlock = int(i);
      break;
    }
  }
  info->checksumValid = info->badChecksumBlock < 0;
  return true;
}

std::string describe(const Info& info) {
  std::string out;
  char line[160];
  auto add = [&out, &line](int n) {
    if (n > 0) out.append(line, std::min(size_t(n), sizeof line - 1));
  };
  add(snprintf(line, sizeof line, "header: %s\n", info.headerValid ? "valid" : "INVALID"));
  if (info.checksumValid)
    add(snprintf(line, sizeof line, "checksum: valid\n"));
  else
    add(snprintf(line, sizeof line, "checksum: INVALID (block %d)\n", info.badChecksumBlock));
  add(snprintf(line, sizeof line, "version: %d.%d\n", info.version, info.revision));
  add(snprintf(line, sizeof line, "manufacturer: %s\n", info.manufacturer.c_str()));
  add(snprintf(line, sizeof line, "product: 0x%04X\n", info.productCode));
  add(snprintf(line, sizeof line, "serial: %u\n", unsigned(info.serialNumber)));
  add(snprintf(line, sizeof line, "made: week %d of %d\n", info.week, info.year));
  if (!info.monitorName.empty())
    add(snprintf(line, sizeof line, "name: %s\n", info.monitorName.c_str()));
  if (info.hasPreferredMode) {
    const DetailedTiming& t = info.preferredMode;
    add(snprintf(line, sizeof line, "preferred mode: %dx%d @ %.2f Hz (%.2f MHz)\n", t.hActive,
                 t.vActive, t.refreshHz, t.pixelClockKHz / 1000.0));
  } else {
    add(snprintf(line, sizeof line, "preferred mode: none\n"));
  }
  add(snprintf(line, sizeof line, "standard timings:%s\n",
               info.standardTimings.empty() ? " none" : ""));
  for (const StandardTiming& t : info.standardTimings)
    add(snprintf(line, sizeof line, "  %dx%d @ %d Hz\n", t.width, t.height, t.refreshHz));
  add(snprintf(line, sizeof line, "extension blocks: %d\n", info.extensionBlocks));
  return out;
}

}  // namespace edid
