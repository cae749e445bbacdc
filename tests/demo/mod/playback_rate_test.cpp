/*
 * Checks that setup_rate turns rate indexes 0 to 6 into matching timing values, and that the row
 * length table scales to the highest rate.
 */
#include "mod/playback_rate.h"

#include <gtest/gtest.h>

#include "mod/music.h"

namespace {

struct RateCase {
  std::uint16_t rate;
  std::uint16_t tick_length;
  // 256 minus 1,000,000 / rate, the quotient truncated: 22,000 gives 45, so 211.
  std::uint8_t time_constant;
  std::uint32_t step_numerator;
  // 132 ms of samples: 8000 * 0.132 = 1056.
  std::uint16_t first_row_length;
};

TEST(PlaybackRate, EveryRateGivesItsTimingValues) {
  const RateCase cases[] = {{8000, 280, 131, 116'608, 1056}, {10000, 350, 156, 93'312, 1320},
                            {12000, 420, 173, 77'760, 1584}, {14000, 490, 185, 66'651, 1848},
                            {16000, 560, 194, 58'320, 2112}, {18000, 630, 201, 51'840, 2376},
                            {22000, 770, 211, 42'414, 2904}};
  for (std::uint16_t index = 0; index < 7; ++index) {
    demo::MusicState music;
    music.rate_index = index;
    demo::setup_rate(music);
    const auto& expected = cases[index];
    EXPECT_EQ(music.rate, expected.rate);
    EXPECT_EQ(music.tick_length, expected.tick_length);
    EXPECT_EQ(music.time_constant, expected.time_constant);
    EXPECT_EQ(music.step_numerator, expected.step_numerator);
    EXPECT_EQ(music.pending_row_length, expected.first_row_length);
    EXPECT_EQ(music.pending_taken, 0);
  }
}

TEST(PlaybackRate, TheLongestRowFitsAMixBuffer) {
  // Table entries are row lengths at 10,000 samples a second: 2796 * 22,000 / 10,000 = 6151.2, cut
  // to 6151.
  EXPECT_EQ(demo::row_length_at(demo::kSpeedTable[15], 22000), 6151);
  EXPECT_EQ(demo::kSpeedTable[0], 336);
  EXPECT_EQ(demo::kSpeedTable[15], 2796);
  EXPECT_EQ(demo::kSpeedTable[31], 1320);
}

}  // namespace
