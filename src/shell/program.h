#pragma once

#include <cstdint>

#include "logo/logo.h"
#include "mod/music.h"
#include "platform/platform.h"
#include "sb/sound_state.h"
#include "shell/memory_plan.h"
#include "shell/settings.h"
#include "snow/snow.h"
#include "text/text.h"

namespace kyp {

// The frame loop's own state.
struct FrameLoopState {
  std::uint16_t spawn_countdown = 0;  // passes until the next snow spawn
};

// Everything the demo holds, each subsystem's state in its own struct, so
// that a run starts from a fresh Program.
struct Program {
  explicit Program(emu::Platform& platform_services) : platform(platform_services) {}

  emu::Platform& platform;
  MemoryPlan memory;
  Settings settings;
  FrameLoopState frame_loop;
  LogoState logo;
  SnowState snow;
  TextState text;
  MusicState music;
  SoundState sound;
};

}  // namespace kyp
