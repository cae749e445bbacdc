#pragma once

#include <string>
#include <vector>

#include "shell/demo_parts.h"
#include "support/test_machine.h"

namespace test {

// Stands in for the subsystems and writes down every call, with the retrace
// count at which it came.
class RecordingParts final : public demo::DemoParts {
 public:
  explicit RecordingParts(machine::Pc& pc, std::uint16_t music_result = demo::kMusicStarted)
      : pc_(pc), music_result_(music_result) {}

  void load_picture() override { note("load_picture"); }
  void text_init() override { note("text_init"); }
  void load_card() override { note("load_card"); }
  std::uint16_t music_start() override {
    note("music_start");
    return music_result_;
  }
  void mix_if_due() override { note("mix_if_due"); }
  void render_logo() override { note("render_logo"); }
  void copy_logo_rows() override { note("copy_logo_rows"); }
  void snow_update() override { note("snow_update"); }
  void text_tick() override { note("text_tick"); }
  void snow_spawn() override { note("snow_spawn"); }
  void music_stop() override { note("music_stop"); }
  void music_await_end() override { note("music_await_end"); }

  [[nodiscard]] int count(const std::string& name) const {
    int n = 0;
    for (const auto& call : calls) n += call.name == name;
    return n;
  }

  struct Call {
    std::string name;
    std::uint64_t retrace;
  };
  std::vector<Call> calls;

 private:
  void note(const char* name) { calls.push_back({name, pc_.retraces_begun()}); }

  machine::Pc& pc_;
  std::uint16_t music_result_;
};

}  // namespace test
