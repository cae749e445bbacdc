#pragma once

#include <cstdint>
#include <vector>

#include "screen/changed_areas.h"
#include "shared/display_frame.h"
#include "shared/sharp_taps.h"

namespace hosts {

// The output samples [first, end) along one axis that take some display
// pixels.
struct SampleReach {
  int first = 0;
  int end = 0;
};

// The display's picture at the window's size, in 32-bit pixels 0x00RRGGBB,
// enlarged sharply (see sharp_taps), drawn by the CPU straight into the
// window's memory: a software renderer's own smoothing costs several times
// as much.
//
// Each output sample blends at most two display pixels along each axis, so
// the display rows an area takes are widened once and its output rows are
// copies of those rows or blends of two neighbouring ones. Only what changed
// since the last frame is drawn again: with the snow and the logo that is
// about a tenth of the picture. Areas are widened into a small scratch
// buffer, not into kept rows of the whole window's width, which would be a
// large buffer to go through out of the cache every frame.
class WindowScaler {
 public:
  // Draws all of `display` at `width` x `height` into `out`, whose rows lie
  // `pitch` pixels apart.
  void scale(const files::RgbImage& display, int width, int height, std::uint32_t* out, int pitch);
  // Draws into `out`, which must hold what the last call drew there, only
  // what differs in `display` from the last call's display; returns the
  // rectangles of `out` drawn: none when nothing changed, all of it when a
  // size changed.
  const std::vector<PixelRect>& update(const files::RgbImage& display, int width, int height,
                                       std::uint32_t* out, int pitch);
  // The same for the display as it stood at a retrace (see ChangedAreas).
  const std::vector<PixelRect>& update(const DisplayFrame& frame, int width, int height, std::uint32_t* out,
                                       int pitch);
  // Draws all of the last call's display again.
  void scale_last(int width, int height, std::uint32_t* out, int pitch);
  // Whether there is a display to draw.
  [[nodiscard]] bool has_display() const { return changes_.picture().width > 0; }

 private:
  [[nodiscard]] bool output_size_kept(int width, int height);
  const std::vector<PixelRect>& draw_changes(const std::vector<PixelRect>& areas, int width, int height,
                                             std::uint32_t* out, int pitch);
  void prepare(const PackedImage& display, int width, int height);
  void widen(const std::uint32_t* row, int first, int end, std::uint32_t* out) const;
  [[nodiscard]] bool widen_whole(const std::uint32_t* row, int first, int end, std::uint32_t* out) const;
  PixelRect draw(const PackedImage& display, const PixelRect& area, std::uint32_t* out, int pitch);
  [[nodiscard]] PixelRect output_rect(const PixelRect& area) const;

  ChangedAreas changes_;
  int output_width_ = 0;
  int output_height_ = 0;
  int source_width_ = 0;
  int source_height_ = 0;
  std::vector<SharpTap> columns_;
  std::vector<SharpTap> rows_;
  std::vector<SampleReach> column_reach_;  // one per display column
  std::vector<SampleReach> row_reach_;     // one per display row
  std::vector<int> column_pixel_;          // the display column that each output column takes first
  std::vector<int> blend_columns_;         // the output columns that blend two, in order
  int whole_factor_ = 0;                   // output columns per display column, when that is whole
  std::vector<std::uint32_t> scratch_;     // the widened display rows of one area
  std::vector<PixelRect> drawn_;
};

}  // namespace hosts
