#include "sb/sound_output.h"

namespace kyp {

// The sound output is not built yet: starting it does nothing and succeeds,
// so the demo runs silently.
std::uint16_t music_start(SoundState& /*sound*/, MusicState& /*music*/, const Settings& /*settings*/,
                          emu::Platform& /*platform*/, const MemoryPlan& /*memory*/) {
  return 0;
}
void music_stop(SoundState& /*sound*/, emu::Platform& /*platform*/) {}
void music_await_end(SoundState& /*sound*/, emu::Platform& /*platform*/) {}
void compute_transfer_parts(SoundState& /*sound*/, const MemoryPlan& /*memory*/) {}

}  // namespace kyp
