#pragma once

#include <vector>

namespace hosts {

// A picture enlarged by more than this many whole pixels gains nothing
// visible.
inline constexpr int kLargestPrescale = 8;

// One output sample of a sharp enlargement: its two source pixels and the
// second's share, in 256ths. A share of 0 means the sample is the first
// pixel alone.
struct SharpTap {
  int first = 0;
  int second = 0;
  unsigned share = 0;
};

// The taps along one axis of `source` pixels that is enlarged by whole
// pixels to at least `target` (at most kLargestPrescale times) and then
// smoothed, bilinear from pixel centre to pixel centre, to exactly `target`:
// every pixel keeps the same size and only the edges between pixels blend.
// There are `count` samples, the i-th at `offset + i * spacing` output
// pixels from the leading edge.
[[nodiscard]] std::vector<SharpTap> sharp_taps(int count, int target, int source, double spacing = 1.0,
                                               double offset = 0.5);

}  // namespace hosts
