#include <algorithm>

#include "snow/snow.h"
#include "snow/spawn_sequences.h"

namespace demo {

namespace {

constexpr int kSpawnLimit = 2;  // most new flakes per snow_spawn call
constexpr int kGroundBandEnd = kGroundRow + 1;

void fill_row(std::span<std::uint8_t, kSnowPixels> screen, int row, std::uint8_t colour) {
  const auto start = screen.begin() + row * kSnowWidth;
  std::fill(start, start + kSnowWidth, colour);
}

// A sweep clears the ground band one row per call, from row 168 down to row
// 175, with the bar on the row below the one just cleared. Between sweeps
// the timer counts 200 calls; during one it counts 1.
void sweep_step(SnowState& snow, std::span<std::uint8_t, kSnowPixels> screen) {
  if (--snow.sweep_timer != 0) return;
  snow.sweep_timer = 1;
  const int row = kGroundBandEnd - snow.sweep_rows_left;
  fill_row(screen, row, 0);
  if (--snow.sweep_rows_left == 0) {
    snow.sweep_rows_left = kGroundBandRows;
    snow.sweep_timer = kSweepInterval;
    return;
  }
  fill_row(screen, row + 1, kSweepBarColour);
}

// A new flake starts on row 0 with the next layer and column of the two
// sequences. Its fractions and previous position stay as the slot's last
// flake left them; it is first drawn by the next update.
void start_flake(Flake& flake, SnowState& snow) {
  flake.layer = kLayerSequence[snow.layer_cursor];
  snow.layer_cursor = static_cast<std::uint16_t>((snow.layer_cursor + 1) % kLayerSequence.size());
  flake.x = static_cast<std::int16_t>(kColumnSequence[snow.column_cursor]);
  snow.column_cursor = static_cast<std::uint16_t>((snow.column_cursor + 1) % kColumnSequence.size());
  flake.y = 0;
}

}  // namespace

void snow_spawn(SnowState& snow, std::span<std::uint8_t, kSnowPixels> screen) {
  sweep_step(snow, screen);
  int to_start = kSpawnLimit;
  for (int number = kFlakeSlots; number >= 1 && to_start > 0; --number) {
    Flake& flake = snow.slot(number);
    if (flake.layer != 0) continue;
    start_flake(flake, snow);
    --to_start;
  }
}

}  // namespace demo
