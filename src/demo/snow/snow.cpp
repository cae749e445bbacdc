#include "snow/snow.h"

#include "snow/pixel_index.h"

namespace demo {

namespace {

constexpr std::uint8_t kWindStepInterval = 20;
constexpr std::uint8_t kStrongestWind = 5;
constexpr std::uint8_t kWindToTheRight = 0;  // and the strength falling
constexpr std::uint8_t kWindToTheLeft = 2;   // and the strength rising
constexpr std::uint8_t kLastFallingColour = 15;
constexpr std::uint8_t kLastSettledColour = 30;
constexpr std::uint8_t kSettledColourOffset = 15;
// Layers 1 to 6 pass behind the logo and the sweep bar; from layer 7 on,
// flakes are drawn over them.
constexpr std::uint8_t kFirstLayerInFront = 7;

// Every 20 updates the wind's strength moves one step, down while it blows
// to the right and up while it blows to the left; at 0 it turns left, at 5
// right: a cycle of 200 updates.
void step_wind(SnowState& snow) {
  if (--snow.wind_timer != 0) return;
  snow.wind_timer = kWindStepInterval;
  snow.wind_strength = static_cast<std::uint8_t>(snow.wind_strength + snow.wind_direction - 1);
  if (snow.wind_strength == 0) {
    snow.wind_direction = kWindToTheLeft;
  } else if (snow.wind_strength >= kStrongestWind) {
    snow.wind_direction = kWindToTheRight;
  }
}

// The flake's old pixel goes back to the background, unless something has
// replaced it since (the logo's rows, settled snow, another flake), or the
// flake was not drawn there.
void erase(const Flake& flake, SnowPicture picture) {
  const auto o = pixel_index(flake.prev_x, flake.prev_y);
  if (!o) return;
  if (picture.screen[*o] == flake.layer) picture.screen[*o] = picture.logo_frame[*o];
}

// Adds an 8.8 speed to a whole part and its 8-bit fraction; returns the
// whole pixels moved, the carry out of the fraction included.
std::uint16_t advance(std::uint8_t& fraction, std::uint16_t speed) {
  const unsigned sum = fraction + (speed & 0xFFu);
  fraction = static_cast<std::uint8_t>(sum);
  return static_cast<std::uint16_t>((speed >> 8) + (sum >> 8));
}

// Falls (L + 2) x 64 / 256 rows and drifts (L + 3) x 2^strength / 256
// columns with the wind. The drift's fraction is always added to, so the
// motion to the left mirrors the motion to the right.
void move(Flake& flake, const SnowState& snow) {
  const auto fall = static_cast<std::uint16_t>((flake.layer + 2) * 64);
  flake.y = static_cast<std::uint16_t>(flake.y + advance(flake.y_frac, fall));
  const auto drift = static_cast<std::uint16_t>((flake.layer + 3) << snow.wind_strength);
  const std::uint16_t columns = advance(flake.x_frac, drift);
  const int step = snow.wind_direction == kWindToTheRight ? columns : -columns;
  flake.x = static_cast<std::int16_t>(flake.x + step);
}

// The flake comes to rest on the lowest pixel of its column, from the ground
// row up, whose colour is below its settled colour, and its slot is freed.
// Snow settled by nearer layers, the logo and the sweep bar are climbed over.
void settle(Flake& flake, SnowPicture picture) {
  const auto colour = static_cast<std::uint8_t>(flake.layer + kSettledColourOffset);
  flake.layer = 0;
  const int column = flake.x >= kSnowWidth ? flake.x - kSnowWidth : flake.x;
  for (auto s = pixel_index(column, kGroundRow); s; s = pixel_index_above(*s)) {
    if (picture.screen[*s] < colour) {
      picture.screen[*s] = colour;
      return;
    }
  }
  // A column that is full up to row 0 has no room: the flake is gone.
}

void update_flake(Flake& flake, const SnowState& snow, SnowPicture picture) {
  erase(flake, picture);
  move(flake, snow);
  flake.prev_x = flake.x;
  flake.prev_y = flake.y;
  if (flake.y > kLowestFallingRow) {
    settle(flake, picture);
    return;
  }
  // On row 0 with x below 0 the flake lies before the Screen: it is not
  // drawn in this frame and falls on.
  const auto o = pixel_index(flake.x, flake.y);
  if (!o) return;
  const std::uint8_t found = picture.screen[*o];
  if (found == 0) {
    picture.screen[*o] = flake.layer;
  } else if (found <= kLastFallingColour) {
    // Another falling flake: this one is not drawn in this frame.
  } else if (found <= kLastSettledColour) {
    settle(flake, picture);
  } else if (flake.layer >= kFirstLayerInFront) {
    picture.screen[*o] = flake.layer;
  }
}

}  // namespace

void snow_update(SnowState& snow, SnowPicture picture) {
  step_wind(snow);
  // Each slot is finished before the next is touched, so a flake sees the
  // flakes of higher slots at their new places.
  for (int number = kFlakeSlots; number >= 1; --number) {
    Flake& flake = snow.slot(number);
    if (flake.layer != 0) update_flake(flake, snow, picture);
  }
}

}  // namespace demo
