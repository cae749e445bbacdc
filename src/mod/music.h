#pragma once

#include <cstdint>

namespace kyp {

// The music's state. Start-up selects the playback rate before it asks
// anything: rate_index 1 is 10,000 samples a second.
struct MusicState {
  std::uint16_t rate_index = 0;
};

// Mixes the next row when a buffer has been reported free.
void mix_if_due(MusicState& music);

}  // namespace kyp
