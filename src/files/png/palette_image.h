#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace files {

// A picture of colour indexes into a palette of 256 8-bit RGB colours, rows
// top to bottom.
struct PaletteImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;         // width * height indexes
  std::array<std::uint8_t, 768> palette{};  // red, green, blue for each index
};

}  // namespace files
