#include "devices/vga_timing.h"

namespace machine::vga_timing {

namespace {

// Frame k starts at k * kFrameNanosNumerator / kDotClockKHz nanoseconds:
// 359,200 dots at 25,175 dots per millisecond. Both products are split so
// that neither leaves 64 bits for any time a program can run.
constexpr std::int64_t kFrameNanosNumerator = kDotsPerFrame * 1'000'000;
constexpr std::int64_t kDotClockKHz = kDotClockHz / 1000;  // 25,175

}  // namespace

std::uint64_t frame_at(EmuTime t) {
  if (t <= 0) return 0;
  const std::int64_t whole = t / kFrameNanosNumerator;
  const std::int64_t rest = t % kFrameNanosNumerator;
  return static_cast<std::uint64_t>(whole * kDotClockKHz + rest * kDotClockKHz / kFrameNanosNumerator);
}

EmuTime retrace_start(std::uint64_t k) {
  const auto frames = static_cast<std::int64_t>(k);
  const std::int64_t whole = frames / kDotClockKHz;
  const std::int64_t rest = frames % kDotClockKHz;
  // Rounded up: the first whole nanosecond at which frame_at gives k.
  return whole * kFrameNanosNumerator + (rest * kFrameNanosNumerator + kDotClockKHz - 1) / kDotClockKHz;
}

bool in_retrace(EmuTime t) {
  const std::uint64_t k = frame_at(t);
  return k >= 1 && t - retrace_start(k) < kRetraceIndication;
}

bool display_disabled(EmuTime t) {
  const std::uint64_t k = frame_at(t);
  const std::int64_t dots = (t - retrace_start(k)) * kDotClockKHz / 1'000'000;
  const std::int64_t line = dots / kDotsPerLine;
  const std::int64_t column = dots % kDotsPerLine;
  const bool vertical_blank = line < kLinesBeforeDisplay || line >= kLinesBeforeDisplay + kDisplayedLines;
  return vertical_blank || column >= kDisplayedDots;
}

}  // namespace machine::vga_timing
