#pragma once

#include <cstdint>
#include <vector>

#include "platform/display_frame.h"
#include "platform/sharp_taps.h"

namespace emu {

// The display's picture at the window's size, in 32-bit pixels 0x00RRGGBB,
// enlarged sharply (see sharp_taps). Drawn by the CPU straight into a
// texture of exactly the picture's size, so that the renderer only copies
// it: a software renderer's own smoothing costs several times as much.
//
// Each output sample blends at most two display pixels along each axis, so
// each display row is widened once and the output rows are copies of those
// rows or blends of two neighbouring ones. A display row that is the same
// as in the last frame keeps its widened pixels.
class WindowScaler {
 public:
  // Draws `display` at `width` x `height` into `out`, whose rows lie
  // `pitch` pixels apart.
  void scale(const RgbImage& display, int width, int height, std::uint32_t* out, int pitch);

 private:
  void prepare(const RgbImage& display, int width, int height);
  void widen_rows(const RgbImage& display);

  int source_width_ = 0;
  int source_height_ = 0;
  std::vector<SharpTap> columns_;
  std::vector<SharpTap> rows_;
  std::vector<std::uint32_t> packed_;     // one display row
  std::vector<std::uint32_t> wide_rows_;  // one row of the output's width per display row
  std::vector<std::uint8_t> last_;        // the display they were widened from
};

}  // namespace emu
