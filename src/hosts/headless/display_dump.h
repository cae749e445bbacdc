#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "output/pending_file.h"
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
// The file appears under its name only when finish() succeeds.
class DisplayDump {
 public:
  static constexpr char kMagic[4] = {'K', 'S', 'N', 'D'};
  static constexpr std::size_t kHeaderBytes = 16;

  DisplayDump() = default;
  ~DisplayDump();
  DisplayDump(const DisplayDump&) = delete;
  DisplayDump& operator=(const DisplayDump&) = delete;

  [[nodiscard]] bool open(const std::filesystem::path& path, std::string& error);
  // False once a write has failed.
  bool append(const DisplayFrame& frame);
  // Gives the whole file its name; false with the reason when it could not
  // be written.
  [[nodiscard]] bool finish(std::string& error);
  // The same, the name given later with the rest of `batch`.
  [[nodiscard]] bool finish_into(files::CommitBatch& batch, std::string& error);
  // Leaves no file.
  void abandon();

  [[nodiscard]] bool is_open() const { return file_ != nullptr; }

 private:
  void note_failure();

  std::filesystem::path path_;
  files::PendingFile pending_;
  std::FILE* file_ = nullptr;
  std::string failure_;
};

}  // namespace hosts
