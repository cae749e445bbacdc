#pragma once

#include <array>
#include <cstdint>

#include "assets/data_file_layout.h"

namespace demo {

// 256 colours of red, green and blue, one 6-bit value (0-63) in each byte,
// alike in memory and in the data file.
using Palette = std::array<std::uint8_t, data_file::kPaletteSize>;

}  // namespace demo
