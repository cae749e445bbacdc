#include "window/shown_retraces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "devices/vga_timing.h"

namespace {

struct RateCase {
  int display_hz;
  double shown_per_second;  // of the VGA's 70.09 retraces
};

// Over 100 s of retraces, the window is given as many as the display can
// show, spread out: at a display rate above half the VGA's, never two
// skipped in a row.
TEST(ShownRetracesTest, GivesTheWindowNoMorePicturesThanTheDisplayShows) {
  const double vga_hz = static_cast<double>(machine::vga_timing::kDotClockHz) /
                        static_cast<double>(machine::vga_timing::kDotsPerFrame);
  const RateCase cases[] = {
      {0, 60.0},  // the display does not tell
      {60, 60.0}, {50, 50.0}, {30, 30.0}, {70, 70.0}, {75, vga_hz}, {144, vga_hz}, {-1, 60.0},
  };
  constexpr int kSeconds = 100;
  const auto retraces = static_cast<int>(vga_hz * kSeconds);
  for (const RateCase& c : cases) {
    hosts::ShownRetraces shown;
    shown.set_display_refresh(c.display_hz);
    int count = 0;
    int skipped_in_a_row = 0;
    int most_skipped_in_a_row = 0;
    EXPECT_TRUE(shown.show_next()) << c.display_hz << " Hz: the first";
    for (int r = 1; r < retraces; ++r) {
      if (shown.show_next()) {
        ++count;
        skipped_in_a_row = 0;
      } else {
        most_skipped_in_a_row = std::max(most_skipped_in_a_row, ++skipped_in_a_row);
      }
    }
    EXPECT_NEAR(count + 1, c.shown_per_second * kSeconds, 2) << c.display_hz << " Hz";
    if (c.shown_per_second > vga_hz / 2) {
      EXPECT_LE(most_skipped_in_a_row, 1) << c.display_hz << " Hz";
    }
  }
}

// A display found to be faster later (the window moved) is given every
// retrace from then on, with no burst to make up for the skipped ones.
TEST(ShownRetracesTest, ARateThatRisesTakesEffectAtOnce) {
  hosts::ShownRetraces shown;
  shown.set_display_refresh(24);
  for (int r = 0; r < 100; ++r) static_cast<void>(shown.show_next());
  shown.set_display_refresh(144);
  for (int r = 0; r < 100; ++r) EXPECT_TRUE(shown.show_next()) << r;
  shown.set_display_refresh(60);
  int count = 0;
  for (int r = 0; r < 701; ++r) count += shown.show_next() ? 1 : 0;
  EXPECT_NEAR(count, 600, 1);
}

}  // namespace
