#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace test {

// A PNG file's pixels as 8-bit RGB, whatever its own form (RGB or with a
// palette); empty when it cannot be read.
inline std::vector<std::uint8_t> png_rgb_pixels(const std::filesystem::path& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return {};
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0) return {};
  return pixels;
}

}  // namespace test
