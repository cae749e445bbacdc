#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "snow/snow.h"

namespace test {

// A Screen and a LogoFrame of exactly 64,000 bytes each, on the heap, so that
// the sanitizer sees any access beside them, and a fresh snow state.
class SnowTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320;

  std::uint8_t& screen_at(int column, int row) { return screen_[index(column, row)]; }
  std::uint8_t& logo_at(int column, int row) { return logo_frame_[index(column, row)]; }

  // Puts the same colour on the Screen and in LogoFrame, as the logo's rows are.
  void paint_logo(int column, int row, std::uint8_t colour) {
    screen_at(column, row) = colour;
    logo_at(column, row) = colour;
  }
  void fill_screen_rows(int first_row, int last_row, std::uint8_t colour) {
    std::fill(screen_.begin() + first_row * kWidth, screen_.begin() + (last_row + 1) * kWidth, colour);
  }

  // A flake in a slot never used before.
  demo::Flake& place(int slot, std::uint8_t layer, std::int16_t x, std::uint16_t y) {
    demo::Flake& flake = snow_.slot(slot);
    flake = {};
    flake.layer = layer;
    flake.x = x;
    flake.y = y;
    return flake;
  }
  // A flake that passes row 174 in its next update, whatever its layer.
  demo::Flake& place_falling_past_ground(int slot, std::uint8_t layer, std::int16_t x) {
    demo::Flake& flake = place(slot, layer, x, 174);
    flake.y_frac = 255;
    return flake;
  }
  // A still wind: strength 0 (a drift of at most 18/256 a pixel) and no wind
  // step for the next 254 updates.
  void calm_wind() {
    snow_.wind_strength = 0;
    snow_.wind_timer = 255;
  }
  void fill_all_slots() {
    for (int slot = 1; slot <= demo::kFlakeSlots; ++slot) place(slot, 1, 10, 10);
  }

  void update(int times = 1) {
    for (int i = 0; i < times; ++i) demo::snow_update(snow_, picture());
  }
  void spawn(int times = 1) {
    for (int i = 0; i < times; ++i) demo::snow_spawn(snow_, screen());
  }

  [[nodiscard]] bool screen_is_blank() const {
    return std::all_of(screen_.begin(), screen_.end(), [](std::uint8_t c) { return c == 0; });
  }
  [[nodiscard]] int count_on_screen(std::uint8_t colour) const {
    return static_cast<int>(std::count(screen_.begin(), screen_.end(), colour));
  }

  std::vector<std::uint8_t> screen_ = std::vector<std::uint8_t>(demo::kSnowPixels);
  std::vector<std::uint8_t> logo_frame_ = std::vector<std::uint8_t>(demo::kSnowPixels);
  demo::SnowState snow_;

 private:
  static std::size_t index(int column, int row) { return static_cast<std::size_t>(row * kWidth + column); }
  std::span<std::uint8_t, demo::kSnowPixels> screen() {
    return std::span<std::uint8_t, demo::kSnowPixels>(screen_.data(), demo::kSnowPixels);
  }
  demo::SnowPicture picture() {
    return {screen(),
            std::span<const std::uint8_t, demo::kSnowPixels>(logo_frame_.data(), demo::kSnowPixels)};
  }
};

}  // namespace test
