#include "record/progress_line.h"

#include <unistd.h>

#include "devices/vga_timing.h"

namespace programs::record {

namespace {

using Clock = std::chrono::steady_clock;

// Often enough to look alive, seldom enough to cost nothing.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr auto kLineInterval = std::chrono::seconds(1);
// Looking at the clock at every retrace would cost more than the retrace.
constexpr std::uint64_t kRetracesPerLook = 16;

}  // namespace

std::string progress_text(std::uint64_t retrace, std::uint64_t last_retrace) {
  const machine::EmuTime at = machine::vga_timing::retrace_start(retrace);
  const auto centiseconds = static_cast<unsigned long long>(at / (machine::kSecond / 100));
  const unsigned long long share = last_retrace == 0 ? 0 : retrace * 100 / last_retrace;
  char text[96];
  std::snprintf(text, sizeof text, "retrace %llu of %llu, %llu:%02llu.%02llu, %llu %%",
                static_cast<unsigned long long>(retrace), static_cast<unsigned long long>(last_retrace),
                centiseconds / 6000, centiseconds / 100 % 60, centiseconds % 100, share);
  return text;
}

ProgressLine::ProgressLine(std::FILE* stream, std::uint64_t last_retrace, bool lines)
    : stream_(stream),
      last_retrace_(last_retrace),
      lines_(lines),
      enabled_(lines || isatty(fileno(stream)) == 1),
      next_draw_(Clock::now()) {}

void ProgressLine::retrace_began(std::uint64_t retrace) {
  if (!enabled_ || retrace % kRetracesPerLook != 0) return;
  const auto now = Clock::now();
  if (now < next_draw_) return;
  if (lines_) {
    next_draw_ = now + kLineInterval;
    std::fprintf(stream_, "kypsnow-record: %s\n", progress_text(retrace, last_retrace_).c_str());
    std::fflush(stream_);
    return;
  }
  next_draw_ = now + kRedrawInterval;
  // Back to the line's start, the text, then clear what a longer text left.
  std::fprintf(stream_, "\r%s\033[K", progress_text(retrace, last_retrace_).c_str());
  std::fflush(stream_);
  shown_ = true;
}

void ProgressLine::erase() {
  if (!shown_) return;
  std::fputs("\r\033[K", stream_);
  std::fflush(stream_);
  shown_ = false;
}

}  // namespace programs::record
