#pragma once

#include <cstdint>
#include <vector>

namespace files {

// An 8-bit RGB picture, rows top to bottom.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 3
};

}  // namespace files
