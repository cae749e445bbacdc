#include "logo/drawn_area.h"

#include <cstring>

#include "logo/raster.h"

namespace demo {

void add_to_drawn_area(DrawnArea& area, const CornerExtent& extent) {
  if (extent.right < extent.left) return;  // no face
  area.top = std::min(area.top, extent.top);
  area.bottom = std::max(area.bottom, static_cast<std::uint16_t>(extent.bottom + 1));
  area.columns = joined(area.columns, {extent.left, static_cast<std::uint16_t>(extent.right + 1)});
}

namespace {

// Columns left to right - 1 of a row, cleared sixteen bytes at a time: the
// last piece may go up to fifteen bytes further, which hold 0 already, and
// stays within the cleared area, since the row is at most 176.
void clear_columns(std::uint8_t* row, ColumnRange columns) {
  static constexpr std::uint8_t kZeros[16] = {};
  for (std::uint32_t c = columns.left; c < columns.right; c += 16) std::memcpy(row + c, kZeros, 16);
}

}  // namespace

// Outside the last frame's area every byte is 0 already.
void clear_drawn_area(LogoState& logo, const LogoMemory& memory) {
  const DrawnArea& area = logo.drawn;
  if (area.anywhere) {
    clear_render_buffer(memory);
  } else {
    for (std::uint32_t r = area.top; r < area.bottom; ++r) {
      clear_columns(memory.render_buffer.data() + r * kRenderRowBytes, area.columns);
    }
  }
  logo.drawn = DrawnArea{};
}

}  // namespace demo
