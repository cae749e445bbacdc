#pragma once

#include <cstdint>

#include "mod/music.h"
#include "shell/settings.h"

namespace kyp {

// Loads the tune and starts playback on the Sound Blaster: 0 when playing,
// 0xFFFF when it could not be started.
std::uint16_t music_start(MusicState& music, const Settings& settings);
// Asks the playback to end at its next completion.
void music_stop(MusicState& music);

}  // namespace kyp
