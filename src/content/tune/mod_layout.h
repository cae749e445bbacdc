#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "format/mod_format.h"

// A 31-sample module's header as the checks of a person's tune read it.
namespace content::tune {

struct ModSample {
  std::size_t number = 0;  // 1-31
  std::string name;        // printable, trailing blanks dropped
  std::size_t length = 0;  // bytes
  int finetune = 0;
  int volume = 0;
  std::size_t loop_start = 0;   // bytes
  std::size_t loop_length = 0;  // bytes

  // "3 'bells'", or "3" for a sample without a name.
  [[nodiscard]] std::string label() const;
};

struct ModLayout {
  std::string tag;
  std::array<ModSample, mod_format::kSampleCount> samples{};
  std::size_t song_length = 0;  // as the file says, 0-255
  std::array<std::uint8_t, mod_format::kOrderCount> orders{};
  // The highest pattern among all 128 order entries, plus one, as
  // ProTracker counts the patterns it saves...
  std::size_t patterns_listed = 0;
  // ...and among the song's positions, plus one, as the demo counts them.
  std::size_t patterns_played = 0;
  std::size_t sample_bytes = 0;

  [[nodiscard]] std::size_t size_with(std::size_t patterns) const {
    return mod_format::kHeaderSize + patterns * mod_format::kPatternSize + sample_bytes;
  }
};

struct ModCell {
  std::uint8_t sample = 0;
  std::uint16_t period = 0;
  std::uint8_t effect = 0;
  std::uint8_t parameter = 0;
};

// What the file is when it is not a 4-channel, 31-sample MOD ("an 8-channel
// MOD (tag \"8CHN\")", "an XM module (FastTracker 2)"); empty when it is one.
std::string other_format(std::span<const std::uint8_t> file);

// The header of a file of at least kHeaderSize bytes.
ModLayout read_layout(std::span<const std::uint8_t> mod);

// The cell of a pattern that the file holds whole.
ModCell cell_at(std::span<const std::uint8_t> mod, std::size_t pattern, std::size_t row, std::size_t channel);

}  // namespace content::tune
