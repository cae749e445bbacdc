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

// A display's picture in 32-bit pixels 0x00RRGGBB, the window's own layout,
// its rows one after another.
struct PackedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  [[nodiscard]] const std::uint32_t* row(int y) const {
    return &pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
  }
};

// What changed in the display's picture from one frame to the next, as a few
// rectangles. The picture is first compared in cells of one row by
// kCellWidth pixels, which is quick where nothing changed; in a changed cell
// the very pixels that changed are found, so that a snowflake, a single
// pixel, costs a rectangle of that pixel and not of its cell. What changed in
// a row is then joined into the rectangles of the rows above, or of nearby
// pieces in the same row, wherever that takes in few unchanged pixels: each
// rectangle costs the window a call and the X server a request, each pixel a
// copy on both sides, and a joined rectangle is the cheaper of the two when
// it adds fewer than kJoinWaste unchanged pixels.
//
// Comparing the colours rather than the screen bytes and the palette finds
// exactly the pixels that look different: a palette change marks the pixels
// that use the changed colours and no others.
class ChangedAreas {
 public:
  static constexpr int kCellWidth = 16;
  // The most unchanged display pixels that joining a piece into a rectangle
  // may take in (a display pixel is about 11 window pixels at the window's
  // first size, 960x720). 16 costs the window the fewest instructions a
  // frame on the frame loop (docs/window-and-sound-measurements.md).
  static constexpr int kJoinWaste = 16;
  // How many rows apart a piece and the rectangle it joins may lie.
  static constexpr int kJoinRows = 4;

  // The areas where `display` differs from the display of the last call;
  // the whole picture after forget(), when the size changed or when the last
  // call was given a frame of the 256-colour mode. `display` is then
  // remembered for the next call.
  const std::vector<PixelRect>& compare(const files::RgbImage& display);
  // The same for the display as it stood at a retrace. In the 256-colour
  // mode the screen bytes and the palette are compared, which is a third of
  // the bytes, and only the changed cells are turned into colours; a text
  // screen is drawn whole and compared by its colours.
  const std::vector<PixelRect>& compare(const DisplayFrame& frame);
  // The next comparison finds everything changed.
  void forget() { everything_ = true; }
  // The display of the last comparison, packed.
  [[nodiscard]] const PackedImage& picture() const { return picture_; }

 private:
  [[nodiscard]] bool whole_picture_anew(int width, int height);
  // A piece of a row that changed: the pixels [x, end) of row y.
  struct Span {
    int y = 0;
    int x = 0;
    int end = 0;
  };

  void mark_changed_cells(const files::RgbImage& display);
  void mark_changed_graphics_cells(const DisplayFrame& frame);
  void add_span(int y, int x, int end);
  void join_spans_into_areas();
  void close_areas_ending_above(int y);
  void take_whole(const files::RgbImage& display);
  void take_whole(const DisplayFrame& frame);
  [[nodiscard]] int cells_per_row() const { return (picture_.width + kCellWidth - 1) / kCellWidth; }

  PackedImage picture_;
  bool everything_ = true;
  // What picture_ was drawn from: the last display given as colours (last_),
  // or in the 256-colour mode the screen bytes and the palette.
  bool last_is_graphics_ = false;
  files::RgbImage last_;
  std::array<std::uint8_t, DisplayFrame::kGraphicsBytes> last_screen_{};
  machine::DacTable last_dac_{};
  files::RgbImage text_;  // a text screen's colours, before they are compared

  std::vector<Span> spans_;  // rows top to bottom, each row's from the left
  std::vector<PixelRect> areas_;
  std::vector<std::size_t> open_;  // the areas that a row's spans may join
};

}  // namespace hosts
