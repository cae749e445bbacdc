#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "shared/display_frame.h"

namespace hosts {

// A rectangle of a picture, in its pixels.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// What changed in the display's picture from one frame to the next, as a few
// rectangles. The picture is looked at in cells of one row by kCellWidth
// pixels: the snow moves single pixels all over the picture, and a flake
// should cost a small rectangle, not a whole row of the window; narrower
// cells would give more rectangles, and each one costs the window a call.
// Changed cells next to each other in a row are joined, and so are runs of
// the same columns in consecutive rows.
//
// Comparing the colours rather than the screen bytes and the palette finds
// exactly the pixels that look different: a palette change marks the pixels
// that use the changed colours and no others.
class ChangedAreas {
 public:
  static constexpr int kCellWidth = 16;

  // The areas where `display` differs from the display of the last call;
  // the whole picture after forget() or when the size changed. `display` is
  // then remembered for the next call.
  const std::vector<PixelRect>& compare(const RgbImage& display);
  // The same for the display as it stood at a retrace. In the 256-colour
  // mode the screen bytes and the palette are compared, which is a third of
  // the bytes, and only the changed cells are turned into colours; a text
  // screen is drawn whole and compared by its colours.
  const std::vector<PixelRect>& compare(const DisplayFrame& frame);
  // The next comparison finds everything changed.
  void forget() { everything_ = true; }
  // The display of the last comparison.
  [[nodiscard]] const RgbImage& last() const { return last_; }

 private:
  [[nodiscard]] bool whole_picture_anew(int width, int height);
  void mark_changed_cells(const RgbImage& display);
  void mark_changed_graphics_cells(const DisplayFrame& frame);
  void join_cells_into_areas();
  [[nodiscard]] int cells_per_row() const { return (last_.width + kCellWidth - 1) / kCellWidth; }

  RgbImage last_;
  bool everything_ = true;
  // In the 256-colour mode, what last_ was drawn from.
  bool last_is_graphics_ = false;
  std::array<std::uint8_t, DisplayFrame::kGraphicsBytes> last_screen_{};
  emu::DacTable last_dac_{};
  RgbImage text_;  // a text screen's colours, before they are compared

  std::vector<std::uint8_t> changed_;  // one per cell, rows top to bottom
  std::vector<PixelRect> areas_;
  std::vector<std::size_t> open_;  // the areas that the last row's runs extend
  std::vector<std::size_t> next_open_;
};

}  // namespace hosts
