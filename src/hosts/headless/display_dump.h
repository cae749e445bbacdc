#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "shared/display_frame.h"

namespace hosts {

// A file of display records, one per retrace, each:
//   bytes 0-3   "KSND"
//   bytes 4-7   retrace number, 32 bits, little endian
//   byte  8     display mode, 03h or 13h
//   byte  9     cursor column
//   byte  10    cursor row
//   byte  11    0
//   bytes 12-15 screen byte count n, 32 bits, little endian: 4,000 or 64,000
//   n bytes     the screen memory (characters and attributes, or pixels)
//   768 bytes   the DAC, red, green, blue of colours 0-255, 6 bits each
class DisplayDump {
 public:
  static constexpr char kMagic[4] = {'K', 'S', 'N', 'D'};
  static constexpr std::size_t kHeaderBytes = 16;

  DisplayDump() = default;
  ~DisplayDump();
  DisplayDump(const DisplayDump&) = delete;
  DisplayDump& operator=(const DisplayDump&) = delete;

  bool open(const std::filesystem::path& path, std::string& error);
  bool append(const DisplayFrame& frame);
  bool close();

 private:
  std::FILE* file_ = nullptr;
  bool ok_ = true;
};

}  // namespace hosts
