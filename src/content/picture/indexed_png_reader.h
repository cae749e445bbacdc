#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace content {

// What a PNG's header says.
struct PngHeader {
  int width = 0;
  int height = 0;
  bool indexed = false;  // colour type 3: indexes into a palette
};

// A PNG of colour indexes: one byte for each pixel, whatever the bits per
// pixel on file, and its palette of 8-bit levels.
struct IndexedPng {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::array<std::uint8_t, 768> palette{};  // the colours beyond the file's are black
  int colours = 0;                          // in the file's palette
  bool transparent = false;                 // it has a tRNS chunk
};

// Both throw BuildError naming `name` when libpng cannot read the bytes.
[[nodiscard]] PngHeader read_png_header(std::span<const std::uint8_t> bytes, const std::string& name);
// `bytes` must be an indexed PNG (read_png_header says so).
[[nodiscard]] IndexedPng read_indexed_png(std::span<const std::uint8_t> bytes, const std::string& name);

}  // namespace content
