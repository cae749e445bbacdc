#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace content::tune {

// What a recipe makes, before it is made for a tune. A pitched sound has a
// steady tail that loops, `loop_cycles` cycles of it at a time; `fade` is by
// how many dB a second the tune lowers a held note, from its second row on,
// so that a struck or plucked sound dies away as its real counterpart does.
struct Recipe {
  bool pitched = false;
  std::size_t fewest_loop_cycles = 0;
  std::size_t most_loop_cycles = 0;
  double fade = 0;
};

// The recipes: "musicbox", "glockenspiel", "flute", "bass" (pitched),
// "kick", "snare", "hihat", "sleighbells" (drums). Nothing for an unknown
// name.
std::optional<Recipe> recipe_named(std::string_view name);

// How a sample is made for its tune. A pitched waveform repeats every
// `cycle` bytes, which need not be a whole number; the loop holds
// `loop_cycles` of them. `rate` is how many bytes a second the player reads
// at the sample's lowest note in the tune (at the drum period for a drum);
// the times in a recipe are as heard there, so higher notes die away
// sooner, as on a real instrument.
struct Voice {
  double cycle = 0;
  std::size_t loop_cycles = 0;
  double rate = 0;
};

// A sample made by a recipe: signed 8-bit bytes whose loudest reaches
// -127 or 127, an even number of them, and its loop (length 0: it plays
// once).
struct Instrument {
  std::vector<std::int8_t> data;
  std::size_t loop_start = 0;
  std::size_t loop_length = 0;
};

// Makes the named recipe's sample. The recipe must exist.
Instrument synthesize(std::string_view name, const Voice& voice);

}  // namespace content::tune
