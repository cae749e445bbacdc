#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kypdat::tune {

// A sample made by one of the synthesiser's recipes: signed 8-bit bytes
// meant to be played at the tracker's reference note (C-2), where the
// player reads 3,645,000 / 428 = 8,516 of them a second.
struct Instrument {
  std::vector<std::int8_t> data;
  std::size_t loop_start = 0;
  std::size_t loop_length = 0;  // 0: plays once
  // The pitch heard at the reference note, as a MIDI number; nothing for
  // a drum, which always plays at the reference note.
  std::optional<int> reference_pitch;
};

// The recipes: "musicbox", "glockenspiel", "flute", "bass", "kick",
// "snare", "hihat", "sleighbells". Nothing for an unknown name.
std::optional<Instrument> synthesize(std::string_view recipe);

}  // namespace kypdat::tune
