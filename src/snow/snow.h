#pragma once

namespace kyp {

// The snowfall's state.
struct SnowState {};

// Moves the flakes and redraws them on the screen.
void snow_update(SnowState& snow);
// Starts new flakes (every third frame).
void snow_spawn(SnowState& snow);

}  // namespace kyp
