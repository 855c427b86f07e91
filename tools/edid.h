// SPDX-License-Identifier: MIT
// Decoding of a monitor's EDID block into what a person wants to know about
// the monitor. Pure: bytes in, a record out, for any input bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace edid {

constexpr size_t kBlockSize = 128;

struct StandardTiming {
  int width = 0, height = 0, refreshHz = 0;
};

struct DetailedTiming {
  int pixelClockKHz = 0;
  int hActive = 0, hBlank = 0, vActive = 0, vBlank = 0;
  double refreshHz = 0;
};

struct Info {
  bool headerValid = false;       // 00 FF FF FF FF FF FF 00
  bool checksumValid = false;     // every block present sums to 0 mod 256
  int extensionBlocks = 0;        // as announced by byte 126
  int badChecksumBlock = -1;      // first block whose sum is not 0, or -1
  std::string manufacturer;       // three letters
  uint16_t productCode = 0;
  uint32_t serialNumber = 0;
  int week = 0, year = 0;
  int version = 0, revision = 0;
  std::string monitorName;        // from a name descriptor, or empty
  bool hasPreferredMode = false;  // the first detailed timing
  DetailedTiming preferredMode;
  std::vector<StandardTiming> standardTimings;  // used slots only
};

// Decodes the base block and checks the checksums of the blocks that the
// data hold (at most the announced extensions). False when fewer than 128
// bytes are given; every other input yields a record to look at.
bool decode(const uint8_t* data, size_t size, Info* info);

// The lines ravixctl prints for a decoded block.
std::string describe(const Info& info);

}  // namespace edid
