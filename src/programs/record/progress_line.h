#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace programs::record {

// How far a run has come, as the progress line shows it: the retrace, the
// emulated time and the share of the run's retraces, for example
// "retrace 4205 of 42052, 1:00.00, 10 %".
[[nodiscard]] std::string progress_text(std::uint64_t retrace, std::uint64_t last_retrace);

// A line on a terminal that shows how far a long run has come, redrawn in
// place a few times a second and erased at the end. It draws nothing when
// its stream is not a terminal, so that logs and pipes stay clean, unless
// asked for `lines`: then it writes the progress as a whole line once a
// second wherever the stream goes, for a program that reads it.
class ProgressLine {
 public:
  ProgressLine(std::FILE* stream, std::uint64_t last_retrace, bool lines = false);
  ~ProgressLine() { erase(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void retrace_began(std::uint64_t retrace);
  void erase();

 private:
  std::FILE* stream_;
  std::uint64_t last_retrace_;
  bool lines_;
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point next_draw_;
};

}  // namespace programs::record
