#pragma once

#include <array>
#include <cstdint>

namespace demo {

// round(32767 * sin(2 pi i / 256)) for i = 0..255, except entry 253, which
// holds -2411 where the rule gives -2410.
extern const std::array<std::int16_t, 256> kSineTable;

// Angles are 8-bit, 256 units to a turn; they wrap by themselves.
[[nodiscard]] inline std::int16_t sine(std::uint8_t angle) { return kSineTable[angle]; }
[[nodiscard]] inline std::int16_t cosine(std::uint8_t angle) {
  return kSineTable[static_cast<std::uint8_t>(angle + 64)];
}

// p * q exactly in 32 bits, divided by 32768 and truncated toward zero. With
// one operand a table value the result fits 16 bits.
[[nodiscard]] inline std::int16_t scaled_mul(std::int16_t p, std::int16_t q) {
  return static_cast<std::int16_t>((std::int32_t{p} * std::int32_t{q}) / 32768);
}

}  // namespace demo
