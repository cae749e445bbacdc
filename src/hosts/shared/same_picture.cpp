#include "shared/same_picture.h"

#include <algorithm>

namespace hosts {

namespace {

// The cursor and blinking characters turn on or off only when the retrace
// count passes a multiple of this.
constexpr std::uint64_t kBlinkStepFrames = 16;

bool same_text_extras(const DisplayFrame& a, const DisplayFrame& b) {
  return a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row &&
         a.retrace / kBlinkStepFrames == b.retrace / kBlinkStepFrames;
}

}  // namespace

bool same_picture(const DisplayFrame& a, const DisplayFrame& b) {
  if (a.mode != b.mode || a.dac != b.dac) return false;
  const auto used = static_cast<std::ptrdiff_t>(a.screen_bytes());
  if (!std::equal(a.screen.begin(), a.screen.begin() + used, b.screen.begin())) return false;
  return !a.is_text() || same_text_extras(a, b);
}

}  // namespace hosts
