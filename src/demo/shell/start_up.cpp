#include "shell/start_up.h"

#include <algorithm>
#include <string_view>

#include "services/platform.h"
#include "shell/closing.h"
#include "shell/frame_loop.h"
#include "shell/setup_dialogue.h"
#include "shell/subsystems.h"

namespace demo {

namespace {

constexpr std::string_view kMusicFailure =
    "\r\nEither the MOD wasn't found or the soundblaster isn't responding.\r\n Hit any key to abort. $";

void lay_out_work_areas(Program& program) {
  program.memory =
      lay_out_memory(machine::memory_map::kProgramSegment, machine::memory_map::kConventionalMemoryEnd);
  auto logo_frame = program.platform.memory().span(program.memory.logo_frame.address, kLogoFrameUsed);
  std::fill(logo_frame.begin(), logo_frame.end(), std::uint8_t{0});
}

[[noreturn]] void report_music_failure(Program& program, DemoParts& parts) {
  program.platform.set_display_mode(machine::Platform::kTextMode);
  program.platform.print_text(kMusicFailure);
  program.platform.wait_key();
  run_closing(program, parts, ClosingEntry::text);
}

}  // namespace

void give_logo_its_starting_values(LogoState& logo, std::uint8_t shading_on) {
  if (shading_on == 1) shade_every_face(logo);
  logo.pitch_step = kPitchStep;
  logo.roll_step = kRollStep;
  logo.yaw_step = kYawStep;
  logo.shade_range = kShadeRange;
  logo.shade_base = kShadeBase;
}

void start_up(Program& program, DemoParts& parts) {
  lay_out_work_areas(program);
  program.music.rate_index = kStartRateIndex;
  run_setup_dialogue(program.platform, program.settings);
  give_logo_its_starting_values(program.logo, program.settings.shading_on);
  program.platform.set_display_mode(machine::Platform::kGraphicsMode);
  parts.load_picture();
  program.text.text_base_colour = kTextBaseColour;
  parts.text_init();
  parts.load_card();
  program.frame_loop.spawn_countdown = kFirstSpawnCountdown;
  if (program.settings.sound_on == 1 && parts.music_start() != kMusicStarted) {
    report_music_failure(program, parts);
  }
  run_frame_loop(program, parts);
}

int run_demo(machine::Platform& platform) {
  Program program(platform);
  Subsystems parts(program);
  try {
    start_up(program, parts);
  } catch (const machine::ProgramExit& exit) {
    return exit.code;
  }
}

}  // namespace demo
