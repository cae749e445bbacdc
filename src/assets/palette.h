#pragma once

#include <array>
#include <cstdint>

namespace kyp {

// 256 colours of red, green and blue, one 6-bit value (0-63) in each byte,
// alike in memory and in the data file.
inline constexpr std::size_t kPaletteBytes = 768;
using Palette = std::array<std::uint8_t, kPaletteBytes>;

}  // namespace kyp
