#include <gtest/gtest.h>

#include <string>

#include "support/snow_fixture.h"

namespace {

class SweepTest : public test::SnowTest {
 protected:
  static constexpr std::uint8_t kSnow = 25;
  static constexpr std::uint8_t kBar = 120;

  // Settled snow over the ground band and the rows around it.
  void pile_snow() { fill_screen_rows(160, 179, kSnow); }

  // The colour every pixel of a row shows, or -1 when the row is mixed.
  int row_colour(int row) {
    const std::uint8_t first = screen_at(0, row);
    for (int column = 1; column < kWidth; ++column) {
      if (screen_at(column, row) != first) return -1;
    }
    return first;
  }

  // After sweep step k (0 to 7): rows 168 to 168 + k cleared, the bar below
  // them unless the step was the last, the rest as it was.
  void expect_band_after_step(int k) {
    for (int row = 160; row <= 179; ++row) {
      int expected = kSnow;
      if (row >= 168 && row <= 168 + k) expected = 0;
      if (k < 7 && row == 169 + k) expected = kBar;
      EXPECT_EQ(row_colour(row), expected) << "step " << k << " row " << row;
    }
  }
};

// A sweep runs on calls 200 to 207 of snow_spawn, then every 207 calls.
TEST_F(SweepTest, ClearsTheGroundBandOnCalls200To207And407To414) {
  for (const int first_call : {200, 407}) {
    pile_snow();
    spawn(199);
    for (int row = 160; row <= 179; ++row) EXPECT_EQ(row_colour(row), kSnow) << row;
    for (int k = 0; k < 8; ++k) {
      spawn();
      SCOPED_TRACE("call " + std::to_string(first_call + k));
      expect_band_after_step(k);
    }
    EXPECT_EQ(snow_.sweep_timer, 200);
    EXPECT_EQ(snow_.sweep_rows_left, 8);
  }
}

// A flake settling during a sweep climbs over the bar and may rest above
// it, on a row the sweep has cleared.
TEST_F(SweepTest, FlakeSettlingDuringASweepClimbsOverTheBar) {
  fill_screen_rows(168, 175, 30);
  spawn(203);  // rows 168 to 171 cleared, the bar on row 172
  ASSERT_EQ(row_colour(172), kBar);
  calm_wind();
  demo::Flake& flake = place_falling_past_ground(1, 15, 40);
  update();
  EXPECT_EQ(flake.layer, 0);
  EXPECT_EQ(screen_at(40, 171), 30);
  EXPECT_EQ(screen_at(40, 172), kBar);
}

}  // namespace
