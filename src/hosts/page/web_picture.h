#pragma once

#include <cstdint>
#include <vector>

#include "png/palette_image.h"
#include "shared/display_frame.h"

namespace hosts {

// The picture the page's canvas shows, in the canvas's own pixel format:
// 8-bit red, green, blue and opaque alpha, rows top to bottom. Its pixels
// stay at one address while the size stays, so that the page wraps them
// once and reads them in place.
class WebPicture {
 public:
  // Takes the frame when it shows something else than the picture held;
  // returns whether the pixels changed.
  bool update(const DisplayFrame& frame);

  [[nodiscard]] int width() const { return indexes_.width; }
  [[nodiscard]] int height() const { return indexes_.height; }
  [[nodiscard]] const std::uint32_t* rgba() const { return rgba_.data(); }
  // The retrace of the frame last taken, changed or not.
  [[nodiscard]] std::uint64_t retrace() const { return frame_.retrace; }

 private:
  DisplayFrame frame_;
  bool has_frame_ = false;
  files::PaletteImage indexes_;
  std::vector<std::uint32_t> rgba_;
};

}  // namespace hosts
