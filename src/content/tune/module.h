#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace content::tune {

// One cell of a pattern: sample number (0: none), period (0: none), effect
// and its parameter.
struct Cell {
  std::uint8_t sample = 0;
  std::uint16_t period = 0;
  std::uint8_t effect = 0;
  std::uint8_t parameter = 0;

  friend bool operator==(const Cell&, const Cell&) = default;
};

inline constexpr std::size_t kChannels = 4;
inline constexpr std::size_t kRows = 64;
using Row = std::array<Cell, kChannels>;
using Pattern = std::array<Row, kRows>;

struct Sample {
  std::string name;
  std::vector<std::int8_t> data;  // an even number of bytes
  std::uint8_t volume = 64;
  std::size_t loop_start = 0;   // bytes, even
  std::size_t loop_length = 0;  // bytes, even; 0: no loop
  double cycle = 0;             // bytes in one cycle of a pitched sample; 0 for a drum
  // Eighths of a semitone, -8 to 7, by which a tracker raises the sample;
  // the demo's player does not read it.
  int finetune = 0;
};

// A stretch of the song, such as one carol: its first order position and
// how many positions it takes.
struct Section {
  std::size_t first_order = 0;
  std::size_t orders = 0;
};

// A four-channel module: up to 31 samples, the order list and the patterns.
struct Module {
  std::string title;
  std::vector<Sample> samples;  // sample k + 1 at index k
  std::vector<std::uint8_t> orders;
  std::vector<Pattern> patterns;
  std::vector<Section> sections;  // one for each song line of the source
};

// The module as a ProTracker "M.K." file.
std::vector<std::uint8_t> write_mod(const Module& module);

}  // namespace content::tune
