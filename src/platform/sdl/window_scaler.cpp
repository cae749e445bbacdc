#include "platform/sdl/window_scaler.h"

#include <cstring>

namespace emu {

namespace {

std::uint32_t pack(const std::uint8_t* rgb) {
  return static_cast<std::uint32_t>(rgb[0]) << 16 | static_cast<std::uint32_t>(rgb[1]) << 8 | rgb[2];
}

// Blends the three channels at once: red and blue in one product, green in
// another, each channel rounded as (a * (256 - share) + b * share + 128) / 256.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, unsigned share) {
  const unsigned keep = 256 - share;
  const std::uint32_t red_blue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * share + 0x800080u) >> 8;
  const std::uint32_t green = ((a & 0xFF00u) * keep + (b & 0xFF00u) * share + 0x8000u) >> 8;
  return (red_blue & 0xFF00FFu) | (green & 0xFF00u);
}

}  // namespace

void WindowScaler::prepare(const RgbImage& display, int width, int height) {
  if (display.width == source_width_ && display.height == source_height_ &&
      static_cast<int>(columns_.size()) == width && static_cast<int>(rows_.size()) == height) {
    return;
  }
  source_width_ = display.width;
  source_height_ = display.height;
  columns_ = sharp_taps(width, width, display.width);
  rows_ = sharp_taps(height, height, display.height);
  wide_rows_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(display.height));
}

void WindowScaler::widen_rows(const RgbImage& display) {
  const std::size_t width = columns_.size();
  for (int y = 0; y < display.height; ++y) {
    const std::uint8_t* in = &display.pixels[3u * static_cast<std::size_t>(y * display.width)];
    std::uint32_t* row = &wide_rows_[width * static_cast<std::size_t>(y)];
    for (std::size_t x = 0; x < width; ++x) {
      const SharpTap& t = columns_[x];
      const std::uint32_t first = pack(in + 3 * t.first);
      row[x] = t.share == 0 ? first : blend(first, pack(in + 3 * t.second), t.share);
    }
  }
}

void WindowScaler::scale(const RgbImage& display, int width, int height, std::uint32_t* out, int pitch) {
  if (display.width <= 0 || display.height <= 0 || width <= 0 || height <= 0) return;
  prepare(display, width, height);
  widen_rows(display);
  const auto row_width = static_cast<std::size_t>(width);
  for (int y = 0; y < height; ++y) {
    const SharpTap& t = rows_[static_cast<std::size_t>(y)];
    const std::uint32_t* upper = &wide_rows_[row_width * static_cast<std::size_t>(t.first)];
    std::uint32_t* line = out + static_cast<std::ptrdiff_t>(y) * pitch;
    if (t.share == 0) {
      std::memcpy(line, upper, row_width * sizeof(std::uint32_t));
      continue;
    }
    const std::uint32_t* lower = &wide_rows_[row_width * static_cast<std::size_t>(t.second)];
    for (std::size_t x = 0; x < row_width; ++x) line[x] = blend(upper[x], lower[x], t.share);
  }
}

}  // namespace emu
