#pragma once

#include <algorithm>

#include "logo/logo.h"

namespace demo {

// The columns of either range.
[[nodiscard]] inline ColumnRange joined(ColumnRange a, ColumnRange b) {
  if (a.right <= a.left) return b;
  if (b.right <= b.left) return a;
  return {std::min(a.left, b.left), std::max(a.right, b.right)};
}

// The corners of the faces drawn inside the limits, kept in registers while
// they are drawn rather than in LogoState, whose every widening would wait
// for the one before it through memory. A face's pixels lie between its
// corners' rows and columns, both included (a flat run can lie on its
// bottom corners' row).
struct CornerExtent {
  std::uint16_t top;
  std::uint16_t bottom;  // included
  std::uint16_t left = kFilledColumns;
  std::uint16_t right = 0;  // included

  void widen(ScreenPoint p) {
    const auto row = static_cast<std::uint16_t>(p.row);
    const auto column = static_cast<std::uint16_t>(p.column);
    top = std::min(top, row);
    bottom = std::max(bottom, row);
    left = std::min(left, column);
    right = std::max(right, column);
  }
};

// Adds the extent of faces drawn inside the limits to the frame's area.
void add_to_drawn_area(DrawnArea& area, const CornerExtent& extent);

}  // namespace demo
