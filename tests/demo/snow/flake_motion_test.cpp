#include <gtest/gtest.h>

#include <vector>

#include "support/snow_fixture.h"

namespace {

using FlakeMotionTest = test::SnowTest;

struct FallCase {
  std::uint8_t layer;
  std::vector<int> rows;  // y after updates 1, 2, 3, 4
};

// (L + 2) x 64 / 256 rows an update: 0.75 for layer 1, 4.25 for layer 15.
TEST_F(FlakeMotionTest, FallsByItsLayersSpeedInEighthsPointEight) {
  const std::vector<FallCase> cases = {
      {1, {0, 1, 2, 3}}, {2, {1, 2, 3, 4}}, {6, {2, 4, 6, 8}}, {7, {2, 4, 6, 9}}, {15, {4, 8, 12, 17}},
  };
  for (const auto& c : cases) {
    calm_wind();
    demo::Flake& flake = place(1, c.layer, 100, 0);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      update();
      EXPECT_EQ(flake.y, c.rows[i]) << "layer " << int{c.layer} << " update " << i + 1;
    }
  }
}

TEST_F(FlakeMotionTest, LayerOneFlakeKeepsItsFractionOfARow) {
  demo::Flake& flake = place(1, 1, 100, 0);
  update();
  EXPECT_EQ(flake.y, 0);
  EXPECT_EQ(flake.y_frac, 192);
  EXPECT_EQ(screen_at(100, 0), 1);
}

struct DriftCase {
  std::uint8_t layer;
  std::uint8_t strength;
  std::vector<int> offsets;  // x - start after updates 1, 2, 3, 4, to the right
};

// (L + 3) x 2^strength / 256 columns an update, with the carry of the
// fraction; to the left the fraction is still added to, so the whole-pixel
// motion is the exact mirror of the motion to the right.
TEST_F(FlakeMotionTest, DriftsWithTheWindAndMirrorsToTheLeft) {
  const std::vector<DriftCase> cases = {
      {1, 5, {0, 1, 1, 2}},   // 128/256
      {15, 5, {2, 4, 6, 9}},  // 576/256
      {13, 4, {1, 2, 3, 4}},  // 256/256
      {1, 0, {0, 0, 0, 0}},   // 4/256
      {5, 3, {0, 0, 0, 1}},   // 64/256
  };
  for (const std::uint8_t direction : {std::uint8_t{0}, std::uint8_t{2}}) {
    for (const auto& c : cases) {
      calm_wind();
      snow_.wind_strength = c.strength;
      snow_.wind_direction = direction;
      demo::Flake& flake = place(1, c.layer, 160, 0);
      for (std::size_t i = 0; i < c.offsets.size(); ++i) {
        update();
        const int expected = direction == 0 ? c.offsets[i] : -c.offsets[i];
        EXPECT_EQ(flake.x - 160, expected) << "layer " << int{c.layer} << " strength " << int{c.strength}
                                           << " direction " << int{direction} << " update " << i + 1;
      }
    }
  }
}

TEST_F(FlakeMotionTest, ColumnBeyondTheRightEdgeShowsOnTheNextRow) {
  calm_wind();
  place(1, 2, 330, 49);  // falls one row an update
  update();
  EXPECT_EQ(screen_at(10, 51), 2);
  EXPECT_EQ(count_on_screen(2), 1);
}

TEST_F(FlakeMotionTest, ColumnBeyondTheLeftEdgeShowsOnTheRowAbove) {
  calm_wind();
  place(1, 2, -5, 49);
  update();
  EXPECT_EQ(screen_at(315, 49), 2);
  EXPECT_EQ(count_on_screen(2), 1);
}

TEST_F(FlakeMotionTest, RemembersThePositionItComputed) {
  calm_wind();
  demo::Flake& flake = place(1, 3, 77, 20);
  update();
  EXPECT_EQ(flake.prev_x, 77);
  EXPECT_EQ(flake.prev_y, 21);
}

}  // namespace
