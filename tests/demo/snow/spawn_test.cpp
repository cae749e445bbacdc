/*
 * Runs spawn() on a fixture's flake table and checks the slots and cursors it leaves. A slot with
 * layer 0 is free; a spawn goes from the highest slot down and gives at most two free ones a layer
 * and a column from two fixed sequences. Each sequence's cursor moves once per flake made, so
 * expected values depend on how many flakes came before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "snow/spawn_sequences.h"
#include "support/snow_fixture.h"

namespace {

using SpawnTest = test::SnowTest;

TEST_F(SpawnTest, FirstSpawnFillsTheTwoHighestSlots) {
  spawn();
  const demo::Flake& first = snow_.slot(149);
  EXPECT_EQ(first.layer, 4);
  EXPECT_EQ(first.x, 225);
  EXPECT_EQ(first.y, 0);
  const demo::Flake& second = snow_.slot(148);
  EXPECT_EQ(second.layer, 10);
  EXPECT_EQ(second.x, 140);
  EXPECT_EQ(second.y, 0);
  for (int slot = 1; slot <= 147; ++slot) EXPECT_EQ(snow_.slot(slot).layer, 0) << slot;
  EXPECT_EQ(snow_.layer_cursor, 2);
  EXPECT_EQ(snow_.column_cursor, 2);
  EXPECT_TRUE(screen_is_blank()) << "a new flake is first drawn by the next update";
}

TEST_F(SpawnTest, UpdateWithAnEmptyTableOnlyStepsTheWind) {
  update();
  EXPECT_EQ(snow_.wind_timer, 19);
  EXPECT_TRUE(screen_is_blank());
  EXPECT_TRUE(std::all_of(snow_.flakes.begin(), snow_.flakes.end(),
                          [](const demo::Flake& f) { return f.layer == 0 && f.y == 0; }));
}

TEST_F(SpawnTest, FillsAtMostTwoFreeSlotsFromTheTopDown) {
  fill_all_slots();
  for (const int slot : {147, 60, 10}) snow_.slot(slot).layer = 0;
  spawn();
  EXPECT_EQ(snow_.slot(147).layer, 4);
  EXPECT_EQ(snow_.slot(60).layer, 10);
  EXPECT_EQ(snow_.slot(10).layer, 0);
  // One slot is left, so this spawn makes a single flake from the third entries, layer 14 and
  // column 99, and the layer cursor goes from 2 to 3.
  spawn();
  EXPECT_EQ(snow_.slot(10).layer, 14);
  EXPECT_EQ(snow_.slot(10).x, 99);
  EXPECT_EQ(snow_.layer_cursor, 3);
}

// A spawn sets layer, x and y alone, so the new flake starts its fall with the leftover fraction,
// here 99/256 of a row.
TEST_F(SpawnTest, NewFlakeKeepsWhatTheSlotsLastFlakeLeft) {
  demo::Flake& flake = place(149, 0, 12, 176);
  flake.x_frac = 77;
  flake.y_frac = 99;
  flake.prev_x = 12;
  flake.prev_y = 176;
  spawn();
  EXPECT_EQ(flake.x, 225);
  EXPECT_EQ(flake.y, 0);
  EXPECT_EQ(flake.x_frac, 77);
  EXPECT_EQ(flake.y_frac, 99);
  EXPECT_EQ(flake.prev_x, 12);
  EXPECT_EQ(flake.prev_y, 176);
}

TEST_F(SpawnTest, FullTableSpawnsNothingAndKeepsItsCursors) {
  fill_all_slots();
  snow_.layer_cursor = 5;
  snow_.column_cursor = 300;
  const auto flakes_before = snow_.flakes;
  spawn();
  EXPECT_EQ(snow_.layer_cursor, 5);
  EXPECT_EQ(snow_.column_cursor, 300);
  for (int slot = 1; slot <= demo::kFlakeSlots; ++slot) {
    EXPECT_EQ(snow_.slot(slot).layer, flakes_before[static_cast<std::size_t>(slot - 1)].layer);
    EXPECT_EQ(snow_.slot(slot).x, flakes_before[static_cast<std::size_t>(slot - 1)].x);
  }
  EXPECT_EQ(snow_.sweep_timer, 199) << "the sweep still counts";
  EXPECT_TRUE(screen_is_blank());
}

struct CursorCase {
  std::uint16_t layer_cursor;
  std::uint16_t column_cursor;
  std::uint8_t layer;
  std::int16_t x;
  std::uint16_t next_layer_cursor;
  std::uint16_t next_column_cursor;
};

// With one free slot per case, each cursor moves by exactly one. The layer sequence has 17 entries
// and the column sequence 320, so 16 and 319 both wrap to 0.
TEST_F(SpawnTest, CursorsAdvanceOncePerFlakeAndWrap) {
  const std::vector<CursorCase> cases = {
      {0, 0, 4, 225, 1, 1},
      {16, 319, 8, demo::kColumnSequence[319], 0, 0},
      {12, 19, 15, 112, 13, 20},
  };
  for (const auto& c : cases) {
    fill_all_slots();
    snow_.slot(5).layer = 0;
    snow_.layer_cursor = c.layer_cursor;
    snow_.column_cursor = c.column_cursor;
    spawn();
    EXPECT_EQ(snow_.slot(5).layer, c.layer);
    EXPECT_EQ(snow_.slot(5).x, c.x);
    EXPECT_EQ(snow_.layer_cursor, c.next_layer_cursor);
    EXPECT_EQ(snow_.column_cursor, c.next_column_cursor);
  }
}

TEST(ColumnSequenceTest, IsAPermutationOfAllColumnsBeginningWithTheGivenTwenty) {
  const std::vector<std::uint16_t> first = {225, 140, 99, 315, 169, 260, 72,  152, 103, 131,
                                            284, 157, 57, 236, 224, 271, 258, 207, 93,  112};
  EXPECT_TRUE(std::equal(first.begin(), first.end(), demo::kColumnSequence.begin()));
  std::vector<std::uint16_t> sorted(demo::kColumnSequence.begin(), demo::kColumnSequence.end());
  std::sort(sorted.begin(), sorted.end());
  // Sorted, a permutation holds each column at its own index; with 5 twice and 6 missing, index 6
  // would hold 5.
  for (std::uint16_t column = 0; column < 320; ++column) ASSERT_EQ(sorted[column], column);
}

}  // namespace
