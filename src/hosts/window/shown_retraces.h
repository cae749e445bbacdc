#pragma once

#include <atomic>
#include <cstdint>

namespace hosts {

// Which of the VGA's retraces (70 a second) the window is given to show.
//
// A display that refreshes less often than that cannot show every picture:
// one drawn between two of its refreshes is never seen, and drawing it costs
// the window thread, the scaling and the upload to the X server for nothing.
// The retraces passed on are spread evenly over the display's refreshes: at
// 60 Hz, 6 of every 7, never two skipped in a row. A display at 70 Hz or
// more is given all of them. Where the display does not tell its rate (Xvfb
// and some remote desktops report none), kAssumedRefreshHz is taken, that of
// most displays. What the machine does is untouched: only the window sees
// fewer pictures, and the picture it skips is taken in by the next one.
class ShownRetraces {
 public:
  static constexpr int kAssumedRefreshHz = 60;

  // Any thread; 0 when the display does not tell.
  void set_display_refresh(int hz) { refresh_hz_.store(hz, std::memory_order_relaxed); }

  // The emulated PC's thread, once a retrace: whether the window is to show
  // this one. The first is always shown.
  [[nodiscard]] bool show_next();
  // The emulated PC's thread: how many retraces from now the next one to be
  // shown is (1: the next retrace), as show_next() would find them at the
  // display's rate as it stands; at most `most`.
  [[nodiscard]] std::uint64_t retraces_to_next_shown(std::uint64_t most) const;

 private:
  [[nodiscard]] std::int64_t credit_per_retrace() const;

  std::atomic<int> refresh_hz_{0};
  // The display's refreshes since the last shown retrace, counted in dots of
  // the VGA's clock, so that the division of the two rates is exact.
  std::int64_t credit_ = -1;
};

}  // namespace hosts
