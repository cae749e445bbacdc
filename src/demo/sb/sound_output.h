#pragma once

#include <cstdint>

#include "common/memory_plan.h"
#include "common/settings.h"
#include "common/sound_state.h"
#include "mod/music.h"
#include "services/platform.h"

namespace demo {

inline constexpr std::uint16_t kMusicNotStarted = 0xFFFF;

// Loads the tune and starts playback on the Sound Blaster: 0 when playing,
// 0xFFFF when it could not be started.
std::uint16_t music_start(SoundState& sound, MusicState& music, const Settings& settings,
                          machine::Platform& platform, const MemoryPlan& memory);
// Asks the playback to end at its next completion.
void music_stop(SoundState& sound, machine::Platform& platform);
// After music_stop: lets emulated time pass until the last completion has
// restored the interrupt vector, at most a bounded time should the card stay
// silent, so that the program never exits with its handler in place.
void music_await_end(SoundState& sound, machine::Platform& platform);
// `count` times: waits for a retrace, then 1000 memory reads.
void wait_retraces(machine::Platform& platform, int count);

}  // namespace demo
