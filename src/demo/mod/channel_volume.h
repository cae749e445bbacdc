#pragma once

#include <cstdint>

namespace demo {

// A module's volume of 1-64 as the channel's 0-63; 0 stays 0. Values above
// 64 wrap: 65 gives 0.
[[nodiscard]] constexpr std::uint16_t channel_volume(std::uint8_t volume) {
  return volume == 0 ? 0 : static_cast<std::uint16_t>((volume - 1) & 63);
}

}  // namespace demo
