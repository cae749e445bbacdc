#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "sb/sound_state.h"
#include "shell/memory_plan.h"

namespace kyp {

// The music's state. Start-up selects the playback rate before it asks
// anything: rate_index 1 is 10,000 samples a second.
struct MusicState {
  std::uint16_t rate_index = 0;
  // Set by setup_rate; the card is programmed with it.
  std::uint8_t time_constant = 0;
};

// Reads the tune from the data file into the pattern and sample stores:
// 1 when loaded, 0 when the data file could not be opened.
std::uint16_t load_mod(MusicState& music, emu::Platform& platform, const MemoryPlan& memory);
// Derives the output rate and the timing values from rate_index.
void setup_rate(MusicState& music);
// Decodes the current pattern row into the channels.
void read_row(MusicState& music, emu::Platform& platform, const MemoryPlan& memory);
// Mixes the next row when a buffer has been reported free.
void mix_if_due(MusicState& music, SoundState& sound, emu::Platform& platform, const MemoryPlan& memory);

}  // namespace kyp
