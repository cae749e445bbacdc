#include <gtest/gtest.h>

#include <algorithm>

#include "devices/memory_map.h"
#include "shell/start_up.h"
#include "shell/subsystems.h"
#include "support/test_machine.h"

namespace {

// The demo itself, run headless for ten seconds: snow falls and piles up on
// the Screen, and LogoFrame stays free of it.
TEST(SnowInDemoTest, FallsAndPilesOnTheScreenOnly) {
  test::TestMachine machine("n n", /*frame_limit=*/590);
  demo::Program program(machine.platform);
  demo::Subsystems parts(program);
  EXPECT_THROW(demo::start_up(program, parts), machine::RunStopped);

  const auto screen = machine.pc.memory.span(machine::memory_map::kGraphicsMemory, demo::kSnowPixels);
  const auto sky = screen.first(175 * 320);
  const auto ground = screen.subspan(175 * 320, 320);
  const auto falling = std::count_if(sky.begin(), sky.end(), [](auto c) { return c >= 1 && c <= 15; });
  const auto settled = std::count_if(ground.begin(), ground.end(), [](auto c) { return c >= 16 && c <= 30; });
  EXPECT_GT(falling, 20);
  EXPECT_GT(settled, 100);

  const auto logo_frame = program.memory.logo_frame.bytes(machine.pc.memory).first(demo::kSnowPixels);
  EXPECT_TRUE(std::none_of(logo_frame.begin(), logo_frame.end(), [](auto c) { return c >= 1 && c <= 30; }));
  EXPECT_EQ(program.snow.sweep_timer, 200 - 196) << "196 spawns in 590 passes";
}

}  // namespace
