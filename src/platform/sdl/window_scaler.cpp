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

// The same blend, byte by byte over whole rows, which the compiler turns
// into vector code; the unused top bytes stay 0.
void blend_rows(const std::uint32_t* upper, const std::uint32_t* lower, unsigned share, std::uint32_t* out,
                std::size_t count) {
  const auto* a = reinterpret_cast<const std::uint8_t*>(upper);
  const auto* b = reinterpret_cast<const std::uint8_t*>(lower);
  auto* line = reinterpret_cast<std::uint8_t*>(out);
  const auto keep = static_cast<std::uint16_t>(256 - share);
  const auto take = static_cast<std::uint16_t>(share);
  for (std::size_t i = 0; i < count * sizeof(std::uint32_t); ++i) {
    line[i] = static_cast<std::uint8_t>((a[i] * keep + b[i] * take + 128) >> 8);
  }
}

}  // namespace

void WindowScaler::prepare(const RgbImage& display, int width, int height) {
  if (display.width == source_width_ && display.height == source_height_ &&
      static_cast<int>(columns_.size()) == width && static_cast<int>(rows_.size()) == height) {
    return;
  }
  source_width_ = display.width;
  source_height_ = display.height;
  last_.clear();  // every row is widened anew
  columns_ = sharp_taps(width, width, display.width);
  rows_ = sharp_taps(height, height, display.height);
  wide_rows_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(display.height));
}

void WindowScaler::widen_rows(const RgbImage& display) {
  const std::size_t width = columns_.size();
  packed_.resize(static_cast<std::size_t>(display.width));
  const std::size_t row_bytes = 3u * static_cast<std::size_t>(display.width);
  const bool same_size = last_.size() == display.pixels.size();
  for (int y = 0; y < display.height; ++y) {
    const std::uint8_t* in = &display.pixels[row_bytes * static_cast<std::size_t>(y)];
    // Rows the frame did not change keep their widened pixels.
    if (same_size && std::memcmp(in, &last_[row_bytes * static_cast<std::size_t>(y)], row_bytes) == 0) {
      continue;
    }
    for (std::size_t x = 0; x < packed_.size(); ++x) packed_[x] = pack(in + 3 * x);
    std::uint32_t* row = &wide_rows_[width * static_cast<std::size_t>(y)];
    for (std::size_t x = 0; x < width; ++x) {
      const SharpTap& t = columns_[x];
      const std::uint32_t first = packed_[static_cast<std::size_t>(t.first)];
      row[x] = t.share == 0 ? first : blend(first, packed_[static_cast<std::size_t>(t.second)], t.share);
    }
  }
  last_ = display.pixels;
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
    } else {
      blend_rows(upper, &wide_rows_[row_width * static_cast<std::size_t>(t.second)], t.share, line,
                 row_width);
    }
  }
}

}  // namespace emu
