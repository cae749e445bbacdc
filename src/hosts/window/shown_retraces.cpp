#include "window/shown_retraces.h"

#include <algorithm>

#include "devices/vga_timing.h"

namespace hosts {

// Each retrace adds the display's refreshes over one VGA frame, in units
// of 1 / kDotClockHz of a refresh; a whole refresh shows the retrace. What
// is left over is kept below a refresh, so that a display faster than the
// VGA builds up no store of skipped pictures.
bool ShownRetraces::show_next() {
  using machine::vga_timing::kDotClockHz;
  using machine::vga_timing::kDotsPerFrame;
  if (credit_ < 0) {
    credit_ = 0;
    return true;
  }
  int hz = refresh_hz_.load(std::memory_order_relaxed);
  if (hz <= 0) hz = kAssumedRefreshHz;
  credit_ += static_cast<std::int64_t>(hz) * kDotsPerFrame;
  if (credit_ < kDotClockHz) return false;
  credit_ = std::min(credit_ - kDotClockHz, kDotClockHz - 1);
  return true;
}

}  // namespace hosts
