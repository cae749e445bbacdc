#pragma once

#include "shell/demo_parts.h"
#include "shell/program.h"

namespace demo {

inline constexpr std::uint16_t kFirstSpawnCountdown = 2;
inline constexpr std::uint16_t kSpawnInterval = 3;

// One pass of the running demo per display refresh, until a key is pressed;
// then the closing sequence.
[[noreturn]] void run_frame_loop(Program& program, DemoParts& parts);

}  // namespace demo
