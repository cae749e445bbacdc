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
  if (credit_ < 0) {
    credit_ = 0;
    return true;
  }
  credit_ += credit_per_retrace();
  if (credit_ < kDotClockHz) return false;
  credit_ = std::min(credit_ - kDotClockHz, kDotClockHz - 1);
  return true;
}

std::uint64_t ShownRetraces::retraces_to_next_shown(std::uint64_t most) const {
  if (credit_ < 0) return 1;
  const std::int64_t step = credit_per_retrace();
  std::int64_t credit = credit_;
  std::uint64_t ahead = 1;
  for (; ahead < most; ++ahead) {
    credit += step;
    if (credit >= machine::vga_timing::kDotClockHz) break;
  }
  return ahead;
}

std::int64_t ShownRetraces::credit_per_retrace() const {
  int hz = refresh_hz_.load(std::memory_order_relaxed);
  if (hz <= 0) hz = kAssumedRefreshHz;
  return static_cast<std::int64_t>(hz) * machine::vga_timing::kDotsPerFrame;
}

}  // namespace hosts
