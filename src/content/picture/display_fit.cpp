#include "picture/display_fit.h"

#include <algorithm>
#include <cmath>

#include "picture/closing_scene.h"

namespace content {

namespace {

// The display is 4 units wide and 3 tall; the closing picture's pixels
// share them out.
constexpr double kDisplayWidth = 4.0;
constexpr double kDisplayHeight = 3.0;
constexpr double kPixelsPerUnitAcross = kSceneWidth / kDisplayWidth;
constexpr double kPixelsPerUnitDown = kSceneHeight / kDisplayHeight;

int pixels(double units, double per_unit, int most) {
  return std::clamp(static_cast<int>(std::lround(units * per_unit)), 1, most);
}

}  // namespace

DisplayFit fit_for_display(int width, int height) {
  // Display units for each of the picture's square pixels.
  const double unit = std::min(kDisplayWidth / width, kDisplayHeight / height);
  DisplayFit fit;
  fit.width = pixels(width * unit, kPixelsPerUnitAcross, kSceneWidth);
  fit.height = pixels(height * unit, kPixelsPerUnitDown, kSceneHeight);
  fit.x = (kSceneWidth - fit.width) / 2;
  fit.y = (kSceneHeight - fit.height) / 2;
  return fit;
}

}  // namespace content
