#pragma once

#include <png.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Pictures made in code for the picture reader's tests, in a folder of
// their own.
namespace test {

struct PictureFolder {
  PictureFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kypsnow-picture-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~PictureFolder() { std::filesystem::remove_all(path); }
  PictureFolder(const PictureFolder&) = delete;
  PictureFolder& operator=(const PictureFolder&) = delete;

  [[nodiscard]] std::filesystem::path file(const std::string& name,
                                           const std::vector<std::uint8_t>& bytes) const {
    const auto where = path / name;
    std::ofstream out(where, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return where;
  }

  std::filesystem::path path;
};

// A PNG of the given colour type and bits per sample, `samples` packed as
// libpng takes them row after row (for bit depths under 8, several pixels
// to a byte, the leftmost in the high bits). `palette` is for colour type 3.
inline void write_png_file(const std::filesystem::path& path, int width, int height, int colour_type,
                           int bit_depth, const std::vector<std::uint8_t>& samples,
                           const std::vector<png_color>& palette = {}) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, out);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bit_depth,
               colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  const std::size_t stride = samples.size() / static_cast<std::size_t>(height);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, samples.data() + static_cast<std::size_t>(y) * stride);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
}

// An 8-bit RGB PNG whose colour at each pixel `colour(x, y)` gives.
template <typename Colour>
void write_rgb_png(const std::filesystem::path& path, int width, int height, Colour colour) {
  std::vector<std::uint8_t> samples;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::array<std::uint8_t, 3> rgb = colour(x, y);
      samples.insert(samples.end(), rgb.begin(), rgb.end());
    }
  }
  write_png_file(path, width, height, PNG_COLOR_TYPE_RGB, 8, samples);
}

}  // namespace test
