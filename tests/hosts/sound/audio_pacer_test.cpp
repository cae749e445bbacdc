#include "sound/audio_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// Ten minutes of the card's 10 kHz samples, handed on once a retrace, taken
// by a sound server 16 ms at a time at the whole-hertz rate it was told, on
// a clock fast or slow by `sink_ppm`; the pacer looks at the ring at each
// request, as on PulseAudio. `hold` tells the stream its rate through
// stream_rate(), or else the wanted rate rounded.
struct StreamRun {
  double min_waiting_ms = 1e9;
  double max_waiting_ms = 0;
  int underruns = 0;
  int rate_changes = 0;
};

StreamRun run_stream_ten_minutes(double sink_ppm, bool hold) {
  constexpr double kCardRate = 10'000;
  constexpr double kRetrace = 1 / 70.086;
  constexpr double kRequestSeconds = 0.016;
  const double request_interval = kRequestSeconds / (1 + sink_ppm * 1e-6);
  hosts::AudioPacer::Settings settings;
  settings.target_ms = 32.0;
  hosts::AudioPacer pacer(settings);
  StreamRun run;
  double waiting = settings.target_ms * kCardRate / 1000;  // samples
  std::uint32_t told = 10'000;
  double next_block = 0;
  double next_request = 0;
  while (next_block < 600.0) {
    if (next_request > next_block) {
      waiting += kRetrace * kCardRate;
      next_block += kRetrace;
      continue;
    }
    const double waiting_ms = 1000 * waiting / kCardRate;
    if (next_request > 5.0) {  // once the level has settled
      run.min_waiting_ms = std::min(run.min_waiting_ms, waiting_ms);
      run.max_waiting_ms = std::max(run.max_waiting_ms, waiting_ms);
    }
    pacer.observe(waiting_ms);
    const double wanted = kCardRate / pacer.ratio_factor();
    const std::uint32_t rate =
        hold ? hosts::stream_rate(wanted, told) : static_cast<std::uint32_t>(std::lround(wanted));
    if (rate != told) ++run.rate_changes;
    told = rate;
    const double taken = told * kRequestSeconds;
    if (waiting < taken) ++run.underruns;
    waiting = std::max(0.0, waiting - taken);
    next_request += request_interval;
  }
  return run;
}

class StreamRateTest : public ::testing::TestWithParam<double> {};

TEST_P(StreamRateTest, AHeldRateKeepsTheRingNearItsTargetWithFewChanges) {
  const StreamRun run = run_stream_ten_minutes(GetParam(), true);
  EXPECT_EQ(run.underruns, 0);
  // Seen at each request the level swings around the 32 ms target by the
  // retrace's samples that come at once, as it does with the rate rounded.
  EXPECT_GE(run.min_waiting_ms, 20.0);
  EXPECT_LE(run.max_waiting_ms, 44.0);
  // Rounded, the rate changes some 2,000 to 4,000 times in these ten minutes.
  EXPECT_LE(run.rate_changes, 100);
}

TEST(StreamRateHoldTest, KeepsTheRateToldWhileItIsLessThanAHertzOff) {
  struct Case {
    double wanted;
    std::uint32_t told;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {10'000.4, 0, 10'000},
      {9'999.2, 10'000, 10'000},
      {10'000.99, 10'000, 10'000},
      {10'001.0, 10'000, 10'001},
      {9'998.6, 10'000, 9'999},
      {10'003.6, 10'000, 10'004},
      {0.2, 0, 1},  // never 0, which tells the stream nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::stream_rate(c.wanted, c.told), c.expected) << c.wanted << " after " << c.told;
  }
}

INSTANTIATE_TEST_SUITE_P(SinkClocks, StreamRateTest, ::testing::Values(-1000.0, -300.0, 0.0, 300.0, 1000.0));

TEST(AudioPacerTest, PitchIsNeverBentByMoreThanAFewCents) {
  hosts::AudioPacer pacer;
  for (int i = 0; i < 2000; ++i) pacer.observe(500.0);
  EXPECT_DOUBLE_EQ(pacer.ratio_factor(), 1.0 - 3.0e-3);
  for (int i = 0; i < 2000; ++i) pacer.observe(0.0);
  EXPECT_DOUBLE_EQ(pacer.ratio_factor(), 1.0 + 3.0e-3);
}

}  // namespace
