#pragma once

#include <cstddef>
#include <optional>

#include "snow/snow.h"

namespace demo {

// The index of a flake's pixel in the Screen and in LogoFrame, y x 320 + x.
// Since x is not wrapped, a column beyond an edge lands on the neighbouring
// row. An index outside the picture (row 0 with x below 0) gives nothing, so
// that nothing is read or written outside the two areas.
[[nodiscard]] inline std::optional<std::size_t> pixel_index(int x, int y) {
  const int index = y * kSnowWidth + x;
  if (index < 0 || index >= kSnowPixels) return std::nullopt;
  return static_cast<std::size_t>(index);
}

// The pixel one row higher, or nothing above row 0.
[[nodiscard]] inline std::optional<std::size_t> pixel_index_above(std::size_t index) {
  if (index < static_cast<std::size_t>(kSnowWidth)) return std::nullopt;
  return index - static_cast<std::size_t>(kSnowWidth);
}

}  // namespace demo
