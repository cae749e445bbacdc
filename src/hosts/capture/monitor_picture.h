#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "shared/display_frame.h"
#include "shared/sharp_taps.h"

namespace hosts {

// The size of the captured monitor picture: 4:3, as a CRT showed both the
// 320x200 and the 720x400 screens, and four times the graphics mode's width.
inline constexpr int kMonitorWidth = 1280;
inline constexpr int kMonitorHeight = 960;

// Turns the display's own pixels into the picture the window shows: enlarged
// by whole pixels to at least the monitor's size, then smoothed (bilinear,
// from pixel centre to pixel centre, as the window's renderer does) to
// exactly that size, so that every pixel keeps the same size and only the
// edges between pixels blend.
//
// The smoothing is separable and each output row or column blends at most
// two of the display's, so it is done here directly from the display's
// pixels, row by row, without making the enlarged picture: several times
// faster than a general scaler, which matters at 70 frames a second.
class MonitorScaler {
 public:
  MonitorScaler() = default;

  // The monitor picture as RGB.
  void to_rgb(const files::RgbImage& display, files::RgbImage& out);
  // The monitor picture as the three planes of 4:2:0 video, BT.709, limited
  // range: Y at 1280x960, Cb and Cr at 640x480, their samples taken level
  // with the left one of each pair of Y samples and midway between the rows.
  void to_yuv420(const files::RgbImage& display, const std::array<std::uint8_t*, 3>& planes,
                 const std::array<int, 3>& strides);

  using Tap = SharpTap;

 private:
  // Neighbouring samples along a row with the same tap, at most eight: one
  // value is worked out and stored eight times over, the rest overwritten by
  // the next run.
  struct Run {
    Tap tap;
    int count = 0;
  };
  // How a display row is widened to a row of `width` samples.
  struct Widening {
    std::vector<Run> runs;
    std::size_t width = 0;
  };
  struct Axis {
    int source = 0;
    std::vector<Tap> luma;
    std::vector<Tap> chroma;
  };

  static Widening widening(const std::vector<Tap>& columns);
  void prepare(const files::RgbImage& display);
  void to_planes(const files::RgbImage& display, bool yuv);
  void scale_plane(const std::vector<std::uint8_t>& source, const Widening& columns,
                   const std::vector<Tap>& rows, std::uint8_t* out, int stride, int step);
  void widen_rows(const std::vector<std::uint8_t>& source, const Widening& columns);

  Axis x_;
  Axis y_;
  Widening luma_columns_;
  Widening chroma_columns_;
  std::array<std::vector<std::uint8_t>, 3> planes_;
  std::vector<std::uint8_t> rows_;
};

// The monitor picture of `display` at 1280x960 as an RGB image.
void monitor_picture(const files::RgbImage& display, files::RgbImage& out);

}  // namespace hosts
