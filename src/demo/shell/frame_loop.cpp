#include "shell/frame_loop.h"

#include "shell/closing.h"

namespace demo {

namespace {

// Returns whether a key ended the loop.
bool run_pass(Program& program, DemoParts& parts) {
  parts.mix_if_due();
  parts.render_logo();
  parts.copy_logo_rows();
  parts.snow_update();
  parts.mix_if_due();
  program.platform.wait_retrace();
  parts.text_tick();
  if (program.platform.poll_key() != 0) return true;
  if (--program.frame_loop.spawn_countdown == 0) {
    parts.snow_spawn();
    program.frame_loop.spawn_countdown = kSpawnInterval;
  }
  return false;
}

}  // namespace

void run_frame_loop(Program& program, DemoParts& parts) {
  while (!run_pass(program, parts)) {
  }
  run_closing(program, parts, ClosingEntry::picture);
}

}  // namespace demo
