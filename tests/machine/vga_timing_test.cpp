#include "devices/vga_timing.h"

#include <gtest/gtest.h>

namespace {

using namespace machine;
using namespace machine::vga_timing;

TEST(VgaTimingTest, FramesRunAt70Point086PerSecond) {
  // 70.0862 frames a second: 70,086 frames take 999,998,8xx us.
  EXPECT_EQ(frame_at(kSecond), 70u);
  EXPECT_EQ(frame_at(1000 * kSecond), 70'086u);
  EXPECT_NEAR(static_cast<double>(retrace_start(70'086)) / kSecond, 999.99, 0.01);
}

TEST(VgaTimingTest, RetraceStartIsTheFirstNanosecondOfItsFrame) {
  for (std::uint64_t k : {1ull, 2ull, 25'175ull, 25'176ull, 1'000'000ull, 10'000'000'000ull}) {
    const EmuTime start = retrace_start(k);
    EXPECT_EQ(frame_at(start), k) << k;
    EXPECT_EQ(frame_at(start - 1), k - 1) << k;
  }
}

TEST(VgaTimingTest, RetraceBitIsSetOnlyBrieflyAtTheStartOfEachFrame) {
  EXPECT_FALSE(in_retrace(0));
  EXPECT_FALSE(in_retrace(retrace_start(1) - 1));
  EXPECT_TRUE(in_retrace(retrace_start(1)));
  EXPECT_TRUE(in_retrace(retrace_start(1) + kRetraceIndication - 1));
  EXPECT_FALSE(in_retrace(retrace_start(1) + kRetraceIndication));
  // Shorter than the cheapest wait loop: one port read and one key poll.
  EXPECT_LT(kRetraceIndication, kPortAccessCost + kServiceCallCost);
}

TEST(VgaTimingTest, DisplayIsBlankDuringVerticalAndHorizontalBlanking) {
  const EmuTime frame = retrace_start(5);
  const auto at_dot = [frame](std::int64_t dot) { return frame + dot * 1'000'000 / 25'175 + 1; };
  EXPECT_TRUE(display_disabled(at_dot(0)));                                // in the retrace
  EXPECT_FALSE(display_disabled(at_dot(kLinesBeforeDisplay * 800)));       // first visible dot
  EXPECT_TRUE(display_disabled(at_dot(kLinesBeforeDisplay * 800 + 700)));  // right border
}

}  // namespace
