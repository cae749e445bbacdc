#pragma once

#include <cstdint>
#include <vector>

#include "shared/display_frame.h"

namespace test {

// A display in which every pixel has a colour of its own position.
inline files::RgbImage numbered_image(int width, int height) {
  files::RgbImage image{width, height,
                        std::vector<std::uint8_t>(static_cast<std::size_t>(3 * width * height))};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &image.pixels[static_cast<std::size_t>(3 * (y * width + x))];
      p[0] = static_cast<std::uint8_t>(x % 256);
      p[1] = static_cast<std::uint8_t>(y % 256);
      p[2] = static_cast<std::uint8_t>((x * 7 + y * 13) % 256);
    }
  }
  return image;
}

}  // namespace test
