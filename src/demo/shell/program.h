#pragma once

#include <cstdint>

#include "assets/card.h"
#include "assets/picture.h"
#include "common/memory_plan.h"
#include "common/settings.h"
#include "common/sound_state.h"
#include "logo/logo.h"
#include "mod/music.h"
#include "services/platform.h"
#include "snow/snow.h"
#include "text/text.h"

namespace demo {

// The frame loop's own state.
struct FrameLoopState {
  std::uint16_t spawn_countdown = 0;  // passes until the next snow spawn
};

// The closing's colour cycling, kept for the life of the program: a colour
// step on every tenth pass, the first on the tenth.
inline constexpr std::uint16_t kCycleInterval = 10;
struct ClosingState {
  std::uint16_t cycle_countdown = kCycleInterval;
};

// Everything the demo holds, each subsystem's state in its own struct, so
// that a run starts from a fresh Program.
struct Program {
  explicit Program(machine::Platform& platform_services) : platform(platform_services) {}

  machine::Platform& platform;
  MemoryPlan memory;
  Settings settings;
  FrameLoopState frame_loop;
  PictureState picture;
  ClosingState closing;
  LogoState logo;
  SnowState snow;
  TextState text;
  MusicState music;
  SoundState sound;
  CardState card;
};

}  // namespace demo
