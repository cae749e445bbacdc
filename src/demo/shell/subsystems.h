#pragma once

#include "shell/demo_parts.h"
#include "shell/program.h"

namespace demo {

// The real subsystems, each called with its own state.
class Subsystems final : public DemoParts {
 public:
  explicit Subsystems(Program& program) : program_(program) {}

  void load_picture() override;
  void text_init() override;
  void load_card() override;
  std::uint16_t music_start() override;
  void mix_if_due() override;
  void render_logo() override;
  void copy_logo_rows() override;
  void snow_update() override;
  void text_tick() override;
  void snow_spawn() override;
  void music_stop() override;
  void music_await_end() override;

 private:
  Program& program_;
};

}  // namespace demo
