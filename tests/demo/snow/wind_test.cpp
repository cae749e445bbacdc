#include <gtest/gtest.h>

#include <vector>

#include "support/snow_fixture.h"

namespace {

using WindTest = test::SnowTest;

struct WindSpell {
  int first_update;
  int last_update;
  int strength;
  int direction;  // 0 to the right, 2 to the left
};

// From the start: strength 3 to the right for 19 updates, then 20 updates of
// each strength, down to 0 and turning left, up to 5 and turning right.
const std::vector<WindSpell> kFirstSpells = {
    {1, 19, 3, 0},    {20, 39, 2, 0},   {40, 59, 1, 0},   {60, 79, 0, 2},   {80, 99, 1, 2},
    {100, 119, 2, 2}, {120, 139, 3, 2}, {140, 159, 4, 2}, {160, 179, 5, 0}, {180, 199, 4, 0},
    {200, 219, 3, 0}, {220, 239, 2, 0}, {240, 259, 1, 0}, {260, 279, 0, 2},
};

TEST_F(WindTest, SwingsThroughItsStrengthsEveryTwentyUpdates) {
  for (const auto& spell : kFirstSpells) {
    for (int n = spell.first_update; n <= spell.last_update; ++n) {
      update();
      ASSERT_EQ(snow_.wind_strength, spell.strength) << "update " << n;
      ASSERT_EQ(snow_.wind_direction, spell.direction) << "update " << n;
    }
  }
}

TEST_F(WindTest, RepeatsEveryTwoHundredUpdates) {
  std::vector<std::pair<int, int>> first_cycle;
  for (int n = 1; n <= 200; ++n) {
    update();
    first_cycle.emplace_back(snow_.wind_strength, snow_.wind_direction);
  }
  for (int n = 201; n <= 600; ++n) {
    update();
    ASSERT_EQ(std::make_pair(int{snow_.wind_strength}, int{snow_.wind_direction}),
              first_cycle[static_cast<std::size_t>((n - 1) % 200)])
        << "update " << n;
  }
}

TEST_F(WindTest, StepsBeforeTheFlakesMove) {
  // On update 20 the strength drops from 3 to 2: a layer-15 flake drifts
  // (18 x 4) / 256 of a pixel, not (18 x 8) / 256.
  update(19);
  demo::Flake& flake = place(1, 15, 100, 10);
  update();
  EXPECT_EQ(flake.x_frac, 72);
}

}  // namespace
