#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace demo {

// The picture is 320 x 200, rows of 320 bytes; the Screen and LogoFrame
// share this layout, so one pixel index serves both.
inline constexpr int kSnowWidth = 320;
inline constexpr int kSnowPixels = 64'000;

inline constexpr int kFlakeSlots = 149;
// 174 is the lowest row on which a falling flake is drawn; 175 is the ground
// row, where settling starts; the ground band is rows 168 to 175.
inline constexpr std::uint16_t kLowestFallingRow = 174;
inline constexpr int kGroundRow = 175;
inline constexpr int kGroundBandRows = 8;
inline constexpr std::uint8_t kSweepBarColour = 120;
inline constexpr std::uint16_t kSweepInterval = 200;

// One flake. `layer` 0 marks a free slot; 1 to 15 is the flake's nearness and
// its colour while it falls. Positions are 8.8 fixed point: `x` is not kept
// within 0-319, so a flake beyond an edge shows on the neighbouring row.
struct Flake {
  std::uint8_t layer = 0;
  std::int16_t x = 0;
  std::uint8_t x_frac = 0;
  std::uint16_t y = 0;
  std::uint8_t y_frac = 0;
  std::int16_t prev_x = 0;  // the position that the last update computed
  std::uint16_t prev_y = 0;
};

// The snowfall's state: the flake table, the spawn cursors, the wind and the
// ground sweep, all with the values they start with.
struct SnowState {
  std::array<Flake, kFlakeSlots> flakes{};  // slots 1 to 149; see slot()

  std::uint16_t layer_cursor = 0;
  std::uint16_t column_cursor = 0;

  std::uint8_t wind_strength = 3;   // 0-5: the drift is multiplied by 2 to this power
  std::uint8_t wind_direction = 0;  // 0: to the right, strength falling; 2: to the left, rising
  std::uint8_t wind_timer = 20;     // updates until the next wind step

  std::uint16_t sweep_timer = kSweepInterval;  // snow_spawn calls until the next sweep step
  std::uint16_t sweep_rows_left = kGroundBandRows;

  [[nodiscard]] Flake& slot(int number) { return flakes[static_cast<std::size_t>(number - 1)]; }
  [[nodiscard]] const Flake& slot(int number) const { return flakes[static_cast<std::size_t>(number - 1)]; }
};

// What the snow draws on and erases to: the Screen, and LogoFrame, the
// picture without snow. Both live in the emulated machine's memory.
struct SnowPicture {
  std::span<std::uint8_t, kSnowPixels> screen;
  std::span<const std::uint8_t, kSnowPixels> logo_frame;
};

// Steps the wind, then moves every flake: erases it to LogoFrame, lets it
// fall and drift, and draws or settles it on the Screen.
void snow_update(SnowState& snow, SnowPicture picture);
// Runs a ground sweep step when one is due, then starts up to two flakes.
void snow_spawn(SnowState& snow, std::span<std::uint8_t, kSnowPixels> screen);

}  // namespace demo
