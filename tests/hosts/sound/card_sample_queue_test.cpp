#include "sound/card_sample_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using machine::EmuTime;

// As sound begins, a ring that holds more than the sound begins with is cut
// back to that; samples that came more than a retrace before their time
// (a retrace that the window does not show runs with the one before it) are
// kept beyond it, so that a cut just after them leaves as much behind them
// as a cut at any other moment.
TEST(CardSampleQueueTest, ACutAsSoundBeginsKeepsWhatCameMoreThanARetraceEarly) {
  constexpr double kRequestMs = 21.0;
  constexpr EmuTime kPeriod = 100 * machine::kMicrosecond;  // 10,000 Hz
  constexpr EmuTime kClock = 10 * machine::kSecond;
  const std::vector<std::uint8_t> samples(2'000, 0x80);  // 200 ms
  const double start_ms = kRequestMs + hosts::CardSampleQueue::kTargetAboveRequestMs;
  const double retrace_ms = hosts::CardSampleQueue::kRetraceMs;
  for (const double ahead_ms : {0.0, retrace_ms, 2 * retrace_ms}) {
    hosts::CardSampleQueue queue;
    queue.device_opened(kRequestMs, 54.0);
    queue.set_emulated_clock([] { return kClock; });
    const auto ahead = static_cast<EmuTime>(ahead_ms * static_cast<double>(machine::kMillisecond));
    const EmuTime end = kClock + ahead;
    queue.play({samples, end - static_cast<EmuTime>(samples.size()) * kPeriod, kPeriod});
    {
      const auto request = queue.hold_for_request();
      ASSERT_TRUE(queue.take_period());
      ASSERT_TRUE(queue.begin_request(kRequestMs)) << ahead_ms;
    }
    const double kept_ms = 200.0 - queue.stats().dropped_settling_ms;
    EXPECT_NEAR(kept_ms, start_ms + std::max(0.0, ahead_ms - retrace_ms), 0.2) << ahead_ms << " ms ahead";
  }
}

}  // namespace
