#include "shell/frame_loop.h"

#include <gtest/gtest.h>

#include "support/recording_parts.h"
#include "support/test_machine.h"

namespace {

// Runs the frame loop from start-up's countdown until it ends; returns the
// exit code, or -1 when the run was stopped at the retrace limit. The tests'
// key scripts end with "x esc", which the closing takes after the loop.
int run_loop(test::RecordingParts& parts, demo::Program& program) {
  program.frame_loop.spawn_countdown = demo::kFirstSpawnCountdown;
  try {
    demo::run_frame_loop(program, parts);
  } catch (const machine::ProgramExit& exit) {
    return exit.code;
  } catch (const machine::RunStopped&) {
  }
  return -1;
}

TEST(FrameLoopTest, EachPassCallsTheStepsInOrderOncePerRetrace) {
  test::TestMachine machine("", /*frame_limit=*/4);
  demo::Program program(machine.platform);
  test::RecordingParts parts(machine.pc);
  EXPECT_EQ(run_loop(parts, program), -1);
  const std::vector<std::string> pass = {"mix_if_due",  "render_logo", "copy_logo_rows",
                                         "snow_update", "mix_if_due",  "text_tick"};
  ASSERT_GE(parts.calls.size(), 3 * pass.size());
  for (std::size_t i = 0; i < pass.size(); ++i) {
    EXPECT_EQ(parts.calls[i].name, pass[i]) << i;
    EXPECT_EQ(parts.calls[i].retrace, i < 5 ? 0u : 1u) << "text_tick runs after the retrace wait";
  }
  // The next pass starts in the same retrace and waits for the next one.
  EXPECT_EQ(parts.calls[6].name, "mix_if_due");
  EXPECT_EQ(parts.calls[11].name, "text_tick");
  EXPECT_EQ(parts.calls[11].retrace, 2u);
}

TEST(FrameLoopTest, SnowSpawnsAfterPassTwoAndThenEveryThirdPass) {
  test::TestMachine machine("", /*frame_limit=*/12);
  demo::Program program(machine.platform);
  test::RecordingParts parts(machine.pc);
  run_loop(parts, program);
  std::vector<std::uint64_t> spawn_passes;
  for (const auto& call : parts.calls) {
    if (call.name == "snow_spawn") spawn_passes.push_back(call.retrace);
  }
  EXPECT_EQ(spawn_passes, (std::vector<std::uint64_t>{2, 5, 8, 11}));
}

TEST(FrameLoopTest, KeyEndsTheLoopAfterTextTickAndBeforeTheSpawn) {
  // A key at retrace 5 is seen by the poll of pass 5, which would have spawned.
  test::TestMachine machine("space@5 x esc");
  demo::Program program(machine.platform);
  test::RecordingParts parts(machine.pc);
  EXPECT_EQ(run_loop(parts, program), 0);
  EXPECT_EQ(parts.calls.back().name, "text_tick");
  EXPECT_EQ(parts.calls.back().retrace, 5u);
  EXPECT_EQ(parts.count("text_tick"), 5);
  EXPECT_EQ(parts.count("snow_spawn"), 1);
  EXPECT_TRUE(machine.pc.keyboard.empty());
}

TEST(FrameLoopTest, KeyAlreadyWaitingEndsTheDemoAfterTheFirstPass) {
  test::TestMachine machine("x esc");
  machine.pc.keyboard.type(0x1E61);
  demo::Program program(machine.platform);
  test::RecordingParts parts(machine.pc);
  EXPECT_EQ(run_loop(parts, program), 0);
  EXPECT_EQ(parts.count("text_tick"), 1);
  EXPECT_EQ(parts.count("render_logo"), 1);
  EXPECT_EQ(parts.count("snow_spawn"), 0);
}

TEST(FrameLoopTest, LoopMakesSeventyPassesPerEmulatedSecond) {
  test::TestMachine machine("", /*frame_limit=*/70 * 60);
  demo::Program program(machine.platform);
  test::RecordingParts parts(machine.pc);
  run_loop(parts, program);
  // One pass per refresh: 4,200 refreshes take 59.93 s at 70.086 Hz.
  EXPECT_EQ(parts.count("text_tick"), 70 * 60 - 1);
  EXPECT_NEAR(static_cast<double>(machine.pc.now()) / machine::kSecond, 59.93, 0.01);
}

}  // namespace
