#include <gtest/gtest.h>

#include <vector>

#include "support/snow_fixture.h"

namespace {

using FlakeDrawingTest = test::SnowTest;

constexpr std::uint8_t kLogoColour = 70;

TEST_F(FlakeDrawingTest, ErasesToLogoFrameAndDrawsOneRowFurther) {
  calm_wind();
  logo_at(100, 41) = kLogoColour;  // the logo has left this row on the Screen
  place(1, 2, 100, 40);
  update();
  EXPECT_EQ(screen_at(100, 41), 2);
  update();
  EXPECT_EQ(screen_at(100, 41), kLogoColour) << "the old pixel comes back from LogoFrame";
  EXPECT_EQ(screen_at(100, 42), 2);
  EXPECT_EQ(count_on_screen(2), 1);
}

TEST_F(FlakeDrawingTest, LeavesItsOldPixelAloneWhenSomethingElseIsThere) {
  calm_wind();
  place(1, 2, 100, 40);
  update();
  screen_at(100, 41) = 90;  // the logo's rows were copied over it
  update();
  EXPECT_EQ(screen_at(100, 41), 90);
}

// Layers 1 to 6 pass behind the logo and the sweep bar, 7 to 15 in front.
TEST_F(FlakeDrawingTest, OnlyLayersFromSevenOnAreDrawnOverTheLogo) {
  for (std::uint8_t layer = 1; layer <= 15; ++layer) {
    for (const std::uint8_t bright : {std::uint8_t{31}, kLogoColour, demo::kSweepBarColour}) {
      calm_wind();
      fill_screen_rows(0, 199, bright);
      place(1, layer, 100, 60);
      update();
      const demo::Flake& flake = snow_.slot(1);
      EXPECT_EQ(screen_at(100, flake.y), layer >= 7 ? layer : bright)
          << "layer " << int{layer} << " over colour " << int{bright};
      EXPECT_EQ(flake.layer, layer) << "it falls on";
    }
  }
}

TEST_F(FlakeDrawingTest, LayerSixPassesBehindTheLogoAndReappearsBelowIt) {
  calm_wind();
  for (int row = 50; row <= 60; ++row) paint_logo(100, row, kLogoColour);
  demo::Flake& flake = place(1, 6, 100, 48);  // two rows an update
  for (int i = 0; i < 6; ++i) {
    update();
    EXPECT_EQ(count_on_screen(6), 0) << "row " << flake.y;
  }
  update();
  EXPECT_EQ(flake.y, 62);
  EXPECT_EQ(screen_at(100, 62), 6);
  for (int row = 50; row <= 60; ++row) EXPECT_EQ(screen_at(100, row), kLogoColour);
}

TEST_F(FlakeDrawingTest, LayerSevenCrossesTheLogoAndTheLogoComesBack) {
  calm_wind();
  for (int row = 50; row <= 60; ++row) paint_logo(100, row, kLogoColour);
  demo::Flake& flake = place(1, 7, 100, 48);
  update();
  ASSERT_EQ(flake.y, 50);
  EXPECT_EQ(screen_at(100, 50), 7);
  update();
  EXPECT_EQ(screen_at(100, 52), 7);
  EXPECT_EQ(screen_at(100, 50), kLogoColour);
}

struct MeetingCase {
  std::uint8_t colour_there;   // a falling flake's pixel the moving flake lands on
  std::uint8_t after_leaving;  // what that pixel shows once the moving flake moves on
};

// A flake that lands on another falling flake is not drawn; its next erase
// clears the pixel only if it shows the mover's own colour.
TEST_F(FlakeDrawingTest, FlakeMeetingAnotherFallingFlakeIsNotDrawn) {
  const std::vector<MeetingCase> cases = {{5, 5}, {2, 0}};
  for (const auto& c : cases) {
    calm_wind();
    screen_at(100, 51) = c.colour_there;
    demo::Flake& flake = place(1, 2, 100, 50);
    update();
    EXPECT_EQ(screen_at(100, 51), c.colour_there);
    EXPECT_EQ(flake.layer, 2) << "it falls on";
    update();
    EXPECT_EQ(screen_at(100, 51), c.after_leaving) << "colour there " << int{c.colour_there};
    EXPECT_EQ(screen_at(100, 52), 2);
    screen_at(100, 52) = 0;
  }
}

struct OrderCase {
  std::uint8_t layer_in_slot_149;
  std::uint8_t layer_in_slot_1;
};

// Two flakes come to the same pixel: the higher slot moves first and is drawn.
TEST_F(FlakeDrawingTest, HigherSlotsMoveFirst) {
  const std::vector<OrderCase> cases = {{6, 2}, {2, 6}};
  for (const auto& c : cases) {
    calm_wind();
    fill_screen_rows(0, 199, 0);
    // Layer 2 falls one row an update, layer 6 two: both reach row 51.
    place(149, c.layer_in_slot_149, 100, c.layer_in_slot_149 == 2 ? 50 : 49);
    place(1, c.layer_in_slot_1, 100, c.layer_in_slot_1 == 2 ? 50 : 49);
    update();
    EXPECT_EQ(screen_at(100, 51), c.layer_in_slot_149);
  }
}

// Settled snow (16 to 30) met in mid-air makes the flake settle, from the
// ground row up; a falling flake (1 to 15) or the logo (31 on) does not.
TEST_F(FlakeDrawingTest, FlakeMeetingSettledSnowInMidAirSettlesFromTheGroundUp) {
  for (const int found : {15, 16, 23, 30, 31}) {
    const bool settles = found >= 16 && found <= 30;
    calm_wind();
    fill_screen_rows(0, 199, 0);
    screen_at(100, 51) = static_cast<std::uint8_t>(found);
    demo::Flake& flake = place(1, 2, 100, 50);
    update();
    EXPECT_EQ(flake.layer, settles ? 0 : 2) << "found " << found;
    EXPECT_EQ(screen_at(100, 51), found);
    EXPECT_EQ(screen_at(100, 175), settles ? 17 : 0) << "found " << found;
  }
}

TEST_F(FlakeDrawingTest, IsDrawnOnRow174AndNeverBelowWhileFalling) {
  calm_wind();
  demo::Flake& flake = place(1, 2, 100, 173);
  update();
  EXPECT_EQ(screen_at(100, 174), 2);
  update();
  EXPECT_EQ(flake.layer, 0);
  EXPECT_EQ(screen_at(100, 174), 0);
  EXPECT_EQ(screen_at(100, 175), 17);
  EXPECT_EQ(count_on_screen(2), 0);
}

}  // namespace
