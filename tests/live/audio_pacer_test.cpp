#include "window/audio_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Ten minutes of the card's blocks (what it played in a retrace, handed on
// once a retrace; each transfer a little longer than its samples) going into
// a queue that a device drains 480 frames at a time from its own clock, fast
// or slow by `device_ppm`.
struct DriftRun {
  double min_queued_ms = 1e9;
  double max_queued_ms = 0;
  int underruns = 0;
};

DriftRun run_ten_minutes(double device_ppm) {
  constexpr double kDeviceRate = 48'000;
  constexpr double kCardRate = 10'000;
  constexpr double kRetrace = 1 / 70.086;
  constexpr double kBlockSamples = kRetrace * kCardRate;
  // The completion handler's 20 us after each 1320-sample row.
  constexpr double kBlockSeconds = kRetrace * (1 + 20e-6 / 0.132);
  constexpr double kPullFrames = 480;
  const double pull_seconds = kPullFrames / (kDeviceRate * (1 + device_ppm * 1e-6));

  hosts::AudioPacer pacer;
  DriftRun run;
  double queued_frames = 15e-3 * kDeviceRate;
  double next_block = 0;
  double next_pull = 0;
  while (next_block < 600.0) {
    if (next_pull <= next_block) {
      if (queued_frames < kPullFrames) {
        ++run.underruns;
        queued_frames = 0;
      } else {
        queued_frames -= kPullFrames;
      }
      next_pull += pull_seconds;
      continue;
    }
    const double queued_ms = 1000 * queued_frames / kDeviceRate;
    if (next_block > 5.0) {  // once the level has settled
      run.min_queued_ms = std::min(run.min_queued_ms, queued_ms);
      run.max_queued_ms = std::max(run.max_queued_ms, queued_ms);
    }
    pacer.observe(queued_ms);
    queued_frames += kBlockSamples * kDeviceRate / kCardRate * pacer.ratio_factor();
    next_block += kBlockSeconds;
  }
  return run;
}

class AudioPacerDriftTest : public ::testing::TestWithParam<double> {};

TEST_P(AudioPacerDriftTest, QueueStaysNearItsTargetWithoutUnderrunsForTenMinutes) {
  const DriftRun run = run_ten_minutes(GetParam());
  EXPECT_EQ(run.underruns, 0);
  // Seen as each block comes, the level swings around the 15 ms target by
  // the 10 ms that the device takes at a time, and no further.
  EXPECT_GE(run.min_queued_ms, 3.0);
  EXPECT_LE(run.max_queued_ms, 27.0);
}

INSTANTIATE_TEST_SUITE_P(DeviceClocks, AudioPacerDriftTest,
                         ::testing::Values(-1000.0, -300.0, 0.0, 300.0, 1000.0));

TEST(AudioPacerTest, PitchIsNeverBentByMoreThanAFewCents) {
  hosts::AudioPacer pacer;
  for (int i = 0; i < 2000; ++i) pacer.observe(500.0);
  EXPECT_DOUBLE_EQ(pacer.ratio_factor(), 1.0 - 3.0e-3);
  for (int i = 0; i < 2000; ++i) pacer.observe(0.0);
  EXPECT_DOUBLE_EQ(pacer.ratio_factor(), 1.0 + 3.0e-3);
}

}  // namespace
