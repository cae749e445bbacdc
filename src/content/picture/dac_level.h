#pragma once

#include <cstdint>

namespace content {

// The DAC holds 6-bit levels (0-63) where pictures on file hold 8-bit ones.

// The nearest 6-bit level to an 8-bit one.
[[nodiscard]] constexpr std::uint8_t dac_level(std::uint8_t level8) {
  return static_cast<std::uint8_t>((level8 * 63 + 127) / 255);
}

// A 6-bit level as 8 bits, its top bits repeated below, so that 63 is 255;
// dac_level() gives the same level back.
[[nodiscard]] constexpr std::uint8_t level8_of(std::uint8_t dac) {
  return static_cast<std::uint8_t>((dac << 2) | (dac >> 4));
}

}  // namespace content
