#include "shared/sharp_taps.h"

#include <algorithm>
#include <cmath>

namespace hosts {

std::vector<SharpTap> sharp_taps(int count, int target, int source, double spacing, double offset) {
  const int factor = std::clamp((target + source - 1) / source, 1, kLargestPrescale);
  const int enlarged = source * factor;
  std::vector<SharpTap> taps(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The enlarged picture's pixel centres sit at whole numbers plus a half.
    const double at = (offset + i * spacing) * enlarged / target - 0.5;
    const double clamped = std::clamp(at, 0.0, static_cast<double>(enlarged - 1));
    const int left = static_cast<int>(std::floor(clamped));
    const int right = std::min(left + 1, enlarged - 1);
    const auto share = static_cast<unsigned>(std::lround((clamped - left) * 256.0));
    // A blend of a source pixel with itself is that pixel.
    const bool same = left / factor == right / factor || share == 0;
    taps[static_cast<std::size_t>(i)] = {left / factor, right / factor, same ? 0u : share};
  }
  return taps;
}

}  // namespace hosts
