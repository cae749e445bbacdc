/*
 * Runs start-up on an emulated machine with recorded parts and checks the state it sets, the order
 * in which it calls the parts and its way out when the music fails. StartUpRun does the whole run
 * in its constructor and keeps how it ended, so the tests only read the result. A script that
 * holds just the setup answers lets the frame loop run until the retrace limit. The last test runs
 * the complete demo through run_demo.
 */
#include "shell/start_up.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "support/recording_parts.h"
#include "support/test_machine.h"

namespace {

struct StartUpRun {
  explicit StartUpRun(std::string_view keys, std::uint16_t music_result = demo::kMusicStarted,
                      std::uint64_t frame_limit = 10)
      : machine(keys, frame_limit), program(machine.platform), parts(machine.pc, music_result) {
    program.logo.fixed_colours.fill(67);  // as the model would give them
    // What memory held before: start-up must clear the logo frame itself.
    auto frame = machine.pc.memory.span(0x10000, 0x80000);
    // The filler makes it visible which bytes start-up clears and which it leaves alone.
    std::fill(frame.begin(), frame.end(), std::uint8_t{0xEE});
    try {
      demo::start_up(program, parts);
    } catch (const machine::ProgramExit& exit) {
      exit_code = exit.code;
    } catch (const machine::RunStopped& stop) {
      stopped = stop.reason;
    }
  }

  // Lists the parts called before the frame loop. Each pass of the loop begins with mix_if_due, so
  // the first such call marks the end of the start.
  [[nodiscard]] std::vector<std::string> start_calls() const {
    std::vector<std::string> names;
    for (const auto& call : parts.calls) {
      if (call.name == "mix_if_due") break;
      names.push_back(call.name);
    }
    return names;
  }

  // Must stay ahead of program and parts, which are built from it.
  test::TestMachine machine;
  demo::Program program;
  test::RecordingParts parts;
  std::optional<int> exit_code;
  std::optional<machine::RunStopped::Reason> stopped;
};

TEST(StartUpTest, GivesTheSubsystemsTheirStartingValues) {
  StartUpRun run("y 7 2 n");
  EXPECT_EQ(run.program.music.rate_index, 1);
  EXPECT_EQ(run.program.logo.pitch_step, 5);
  EXPECT_EQ(run.program.logo.roll_step, 4);
  EXPECT_EQ(run.program.logo.yaw_step, 3);
  EXPECT_EQ(run.program.logo.shade_range, 64);
  EXPECT_EQ(run.program.logo.shade_base, 64);
  EXPECT_EQ(run.program.text.text_base_colour, 176);
  EXPECT_EQ(run.program.settings.irq, 7);
  EXPECT_EQ(run.program.settings.port, 0x220);
  // Shading off leaves the fixed colours as they were.
  EXPECT_TRUE(std::all_of(run.program.logo.fixed_colours.begin(), run.program.logo.fixed_colours.end(),
                          [](auto c) { return c == 67; }));
  EXPECT_EQ(run.stopped, machine::RunStopped::Reason::frame_limit);
}

TEST(StartUpTest, ShadingOnClearsEveryFixedColour) {
  StartUpRun run("n y");
  // Only the entries that belong to faces are checked, as the array may be longer.
  const auto faces = std::span(run.program.logo.fixed_colours).first(demo::kLogoFaceCount);
  EXPECT_TRUE(std::all_of(faces.begin(), faces.end(), [](auto c) { return c == 0; }));
}

TEST(StartUpTest, ClearsTheLogoFrameAndSwitchesToTheGraphicsMode) {
  StartUpRun run("n n");
  const auto frame = run.program.memory.logo_frame;
  const auto bytes = run.machine.pc.memory.span(frame.address, 64'000);
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](auto b) { return b == 0; }));
  // Still the filler from StartUpRun, one byte past the cleared frame.
  EXPECT_EQ(run.machine.pc.memory.read8(frame.address + 64'000), 0xEE) << "only the 64,000 used bytes";
  EXPECT_EQ(run.machine.pc.vga.mode(), machine::Vga::kGraphicsMode);
  EXPECT_EQ(run.program.memory.sample_store.address - run.program.memory.picture_buffer.address, 305'344u);
}

TEST(StartUpTest, WithSoundTheMusicStartsAfterTheTextAndBeforeTheLoop) {
  StartUpRun run("y 5 4 n");
  EXPECT_EQ(run.start_calls(),
            (std::vector<std::string>{"load_picture", "text_init", "load_card", "music_start"}));
  // The run stops at the limit of ten retraces, before pass 11 could spawn again.
  EXPECT_EQ(run.parts.count("snow_spawn"), 3) << "after passes 2, 5 and 8 of the countdown of 2";
}

TEST(StartUpTest, WithoutSoundNoMusicStartIsTried) {
  StartUpRun run("n n");
  EXPECT_EQ(run.start_calls(), (std::vector<std::string>{"load_picture", "text_init", "load_card"}));
  EXPECT_GT(run.parts.count("render_logo"), 0);
}

TEST(StartUpTest, FailedMusicStartShowsTheMessageInTextModeAndWaitsForAKey) {
  // The four keys are used up by the questions. The high retrace limit leaves the missing key as
  // the reason for the stop.
  StartUpRun run("y 5 2 n", demo::kMusicFailed, 1000);
  EXPECT_EQ(run.stopped, machine::RunStopped::Reason::keys_exhausted) << "it waits for one key";
  EXPECT_EQ(run.machine.pc.vga.mode(), machine::Vga::kTextMode);
  EXPECT_EQ(run.machine.text_row(1), "Either the MOD wasn't found or the soundblaster isn't responding.");
  EXPECT_EQ(run.machine.text_row(2), " Hit any key to abort.");
  EXPECT_EQ(run.parts.count("render_logo"), 0) << "the frame loop is not entered";
}

TEST(StartUpTest, FailedMusicStartEndsAfterOneKey) {
  // Here x answers the failure message and esc ends the credits that follow, which gives the
  // normal exit code 0.
  StartUpRun run("y 5 2 n x esc", demo::kMusicFailed, 1000);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.parts.count("render_logo"), 0);
}

TEST(RunDemoTest, TheWholeDemoEndsWithExitCodeZero) {
  // A key ends the loop, the next one the closing picture, Escape the credits.
  test::TestMachine machine("n n space@100 x@110 esc");
  // run_demo hands the exit code back as its result, where start_up throws ProgramExit.
  EXPECT_EQ(demo::run_demo(machine.platform), 0);
  // The picture ends at retrace 110, and the credits wait for keys without waiting for further
  // retraces.
  EXPECT_EQ(machine.pc.retraces_begun(), 110u);
}

}  // namespace
