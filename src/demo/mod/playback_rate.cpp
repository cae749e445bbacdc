#include "mod/playback_rate.h"

#include "mod/music.h"

namespace demo {

void setup_rate(MusicState& music) {
  music.rate = kRateTable[music.rate_index];
  music.tick_length = static_cast<std::uint16_t>(music.rate * kTickDuration / 10000u);
  music.time_constant = static_cast<std::uint8_t>(256u - 1'000'000u / music.rate);
  music.step_numerator = kStepNumeratorTable[music.rate_index];
  music.pending_row_length = row_length_at(kSpeedTable[kDefaultSpeed], music.rate);
}

}  // namespace demo
