/*
 * Turns the console's bytes into UTF-8 and writes them to a stream, remembering whether the last
 * line is still open so that end_line() can close it.
 */
#include "record/console_text.h"

#include <unistd.h>

#include <cstdint>

#include "devices/code_page_437.h"

namespace programs::record {

std::string console_utf8(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code < 0x80) {
      out.push_back(c);
      continue;
    }
    // Table entries have 16 bits, so three bytes are enough: U+00C7 becomes C3 87, U+2588 becomes
    // E2 96 88.
    const std::uint16_t u = machine::kCodePage437[code];
    if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
  return out;
}

void ConsoleText::write(std::string_view text) {
  // Empty text leaves `line_open_` as it was, and back() needs a character.
  if (text.empty()) return;
  const std::string out = console_utf8(text);
  std::fwrite(out.data(), 1, out.size(), stream_);
  line_open_ = text.back() != '\n';
}

void ConsoleText::end_line() {
  if (!closes_lines_ || !line_open_) return;
  std::fputc('\n', stream_);
  line_open_ = false;
}

bool closes_lines(std::FILE* stream) { return stream == stderr || isatty(fileno(stream)) == 1; }

}  // namespace programs::record
