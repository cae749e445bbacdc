#include "sb/sound_output.h"

namespace kyp {

// The sound output is not built yet: starting it does nothing and succeeds,
// so the demo runs silently.
std::uint16_t music_start(MusicState& /*music*/, const Settings& /*settings*/) { return 0; }
void music_stop(MusicState& /*music*/) {}

}  // namespace kyp
