#include "mod/music.h"

namespace kyp {

// The player is not built yet: nothing is loaded and there is never a row to
// mix.
std::uint16_t load_mod(MusicState& /*music*/, emu::Platform& /*platform*/, const MemoryPlan& /*memory*/) {
  return 1;
}
void setup_rate(MusicState& /*music*/) {}
void read_row(MusicState& /*music*/, emu::Platform& /*platform*/, const MemoryPlan& /*memory*/) {}
void mix_if_due(MusicState& /*music*/, SoundState& /*sound*/, emu::Platform& /*platform*/,
                const MemoryPlan& /*memory*/) {}

}  // namespace kyp
