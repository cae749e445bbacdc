#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace programs::record {

// The console's bytes in UTF-8 (code page 437 read); control characters
// pass as they are.
[[nodiscard]] std::string console_utf8(std::string_view text);

// The text the demo prints on its console, as it comes, into one stream.
// Where the stream is shared with the program's messages (stderr) or meets a
// person (a terminal), end_line() ends a last line that the demo left open,
// so that what follows starts a line of its own; into a file or a pipe the
// bytes stay the demo's own, to the last one.
class ConsoleText {
 public:
  // `closes_lines`: whether end_line() ends an open line in `stream`.
  ConsoleText(std::FILE* stream, bool closes_lines) : stream_(stream), closes_lines_(closes_lines) {}

  // Writes the text in UTF-8.
  void write(std::string_view text);
  // Ends an open last line (when it closes lines); nothing when the text
  // ended with a newline or there is none.
  void end_line();
  [[nodiscard]] std::FILE* stream() const { return stream_; }

 private:
  std::FILE* stream_;
  bool closes_lines_;
  bool line_open_ = false;
};

// Whether a console written into `stream` should have its lines closed: it
// is stderr, or a terminal.
[[nodiscard]] bool closes_lines(std::FILE* stream);

}  // namespace programs::record
