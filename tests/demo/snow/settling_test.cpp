#include <gtest/gtest.h>

#include <vector>

#include "support/snow_fixture.h"

namespace {

using SettlingTest = test::SnowTest;

struct PileCase {
  std::uint8_t layer;
  std::vector<std::uint8_t> column;  // colours from row 175 upward before the flake comes
  int resting_row;
};

// A flake rests on the lowest pixel, from row 175 up, whose colour is below
// its settled colour (layer + 15): empty, a falling flake, or snow of a
// farther layer, which it replaces. Nearer snow, the logo and the bar are
// climbed over.
TEST_F(SettlingTest, RestsOnTheLowestPixelBelowItsSettledColour) {
  const std::vector<PileCase> cases = {
      {15, {20}, 175},                   // replaces farther snow
      {5, {30, 0}, 174},                 // climbs over nearer snow
      {5, {20, 0}, 174},                 // and over snow of its own layer
      {5, {19}, 175},                    // farther by one layer
      {1, {16, 16, 16, 0}, 172},         // a pile of its own colour
      {9, {3}, 175},                     // a falling flake's pixel
      {9, {120, 70, 24, 25, 0}, 171},    // the bar, the logo, nearer snow
      {15, {30, 30, 120, 29, 30}, 172},  // stops at the first colour below 30
  };
  for (const auto& c : cases) {
    fill_screen_rows(0, 199, 0);
    for (std::size_t i = 0; i < c.column.size(); ++i) screen_at(40, 175 - static_cast<int>(i)) = c.column[i];
    std::vector<std::uint8_t> expected(c.column);
    expected.resize(std::max<std::size_t>(expected.size(), 176 - c.resting_row));
    expected[static_cast<std::size_t>(175 - c.resting_row)] = static_cast<std::uint8_t>(c.layer + 15);

    calm_wind();
    demo::Flake& flake = place_falling_past_ground(1, c.layer, 40);
    update();
    EXPECT_EQ(flake.layer, 0) << "the slot is freed";
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(screen_at(40, 175 - static_cast<int>(i)), expected[i])
          << "layer " << int{c.layer} << " row " << 175 - static_cast<int>(i);
    }
  }
}

TEST_F(SettlingTest, FreedSlotKeepsItsOtherFields) {
  calm_wind();
  demo::Flake& flake = place_falling_past_ground(1, 4, 40);
  update();
  EXPECT_EQ(flake.layer, 0);
  EXPECT_EQ(flake.x, 40);
  EXPECT_EQ(flake.y, 176);  // 174 + 255/256 + 1.5
  EXPECT_EQ(flake.prev_y, 176);
  EXPECT_EQ(flake.y_frac, (255 + 6 * 64) % 256);
}

struct EdgeCase {
  std::int16_t x;
  int column;  // where the climb starts
  int row;
};

// The climb starts on row 175 in the flake's column; beyond the right edge
// 320 columns further left, beyond the left edge on row 174 at 320 + x.
TEST_F(SettlingTest, ClimbStartsInTheColumnOnTheScreen) {
  const std::vector<EdgeCase> cases = {
      {0, 0, 175}, {319, 319, 175}, {320, 0, 175}, {330, 10, 175}, {-1, 319, 174}, {-20, 300, 174},
  };
  for (const auto& c : cases) {
    fill_screen_rows(0, 199, 0);
    snow_.wind_strength = 0;
    snow_.wind_timer = 255;
    place_falling_past_ground(1, 3, c.x);
    update();
    EXPECT_EQ(screen_at(c.column, c.row), 18) << "x " << c.x;
    EXPECT_EQ(count_on_screen(18), 1) << "x " << c.x;
  }
}

TEST_F(SettlingTest, FlakeInAColumnFullToTheTopIsFreedAndDrawsNothing) {
  struct FullColumn {
    std::int16_t x;
    int column;     // the column the climb goes up
    int first_row;  // the row it starts on
  };
  for (const FullColumn c : {FullColumn{10, 10, 175}, FullColumn{0, 0, 175}, FullColumn{319, 319, 175},
                             FullColumn{-1, 319, 174}}) {
    fill_screen_rows(0, 199, 0);
    for (int row = 0; row <= c.first_row; ++row) screen_at(c.column, row) = 30;
    const std::vector<std::uint8_t> before = screen_;
    calm_wind();
    demo::Flake& flake = place_falling_past_ground(1, 15, c.x);
    update();
    EXPECT_EQ(flake.layer, 0) << "x " << c.x;
    EXPECT_EQ(screen_, before) << "x " << c.x;
  }
}

}  // namespace
