#include "platform/sdl/changed_areas.h"

#include <algorithm>
#include <cstring>

namespace emu {

const std::vector<PixelRect>& ChangedAreas::compare(const RgbImage& display) {
  areas_.clear();
  const bool same_size = last_.width == display.width && last_.height == display.height &&
                         last_.pixels.size() == display.pixels.size() && !last_.pixels.empty();
  if (!same_size) {
    last_ = display;
    if (display.width > 0 && display.height > 0) areas_.push_back({0, 0, display.width, display.height});
    return areas_;
  }
  mark_changed_cells(display);
  join_cells_into_areas();
  return areas_;
}

// Marks the cells whose pixels differ and brings those cells of last_ up to
// date; a whole row is compared first, as most rows of a frame are unchanged
// or changed in a few cells only.
void ChangedAreas::mark_changed_cells(const RgbImage& display) {
  const auto row_bytes = static_cast<std::size_t>(3 * display.width);
  const auto cells = static_cast<std::size_t>(cells_per_row());
  changed_.assign(cells * static_cast<std::size_t>(display.height), 0);
  for (std::size_t y = 0; y < static_cast<std::size_t>(display.height); ++y) {
    const std::uint8_t* now = &display.pixels[y * row_bytes];
    std::uint8_t* before = &last_.pixels[y * row_bytes];
    if (std::memcmp(now, before, row_bytes) == 0) continue;
    for (std::size_t cell = 0; cell < cells; ++cell) {
      const std::size_t start = cell * 3 * kCellWidth;
      const std::size_t length = std::min<std::size_t>(3 * kCellWidth, row_bytes - start);
      if (std::memcmp(now + start, before + start, length) == 0) continue;
      std::memcpy(before + start, now + start, length);
      changed_[y * cells + cell] = 1;
    }
  }
}

// Each run of changed cells in a row either continues an area that the row
// above ended with the very same columns or begins a new one.
void ChangedAreas::join_cells_into_areas() {
  const int cells = cells_per_row();
  open_.clear();
  for (int y = 0; y < last_.height; ++y) {
    const std::uint8_t* row = &changed_[static_cast<std::size_t>(y * cells)];
    next_open_.clear();
    std::size_t above = 0;  // open_ is in order of x, as the runs are
    for (int cell = 0; cell < cells;) {
      if (row[cell] == 0) {
        ++cell;
        continue;
      }
      const int first = cell;
      while (cell < cells && row[cell] != 0) ++cell;
      const int x = first * kCellWidth;
      const int width = std::min(cell * kCellWidth, last_.width) - x;
      while (above < open_.size() && areas_[open_[above]].x < x) ++above;
      if (above < open_.size() && areas_[open_[above]].x == x && areas_[open_[above]].width == width) {
        ++areas_[open_[above]].height;
        next_open_.push_back(open_[above]);
      } else {
        next_open_.push_back(areas_.size());
        areas_.push_back({x, y, width, 1});
      }
    }
    std::swap(open_, next_open_);
  }
}

}  // namespace emu
