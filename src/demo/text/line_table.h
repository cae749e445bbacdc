#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/fixed_text.h"

namespace demo {

// The byte that moves the pen by half a glyph and draws nothing.
inline constexpr char kHalfSpace = '\x01';
// Glyph i of the font shows character 32 + i.
inline constexpr std::uint8_t kFirstGlyphCharacter = 32;

inline constexpr std::size_t kLineCount = 50;
inline constexpr std::size_t kLineCharacters = 21;
// The longest text that can be centred in a line of that form.
inline constexpr std::size_t kLongestCentredText = 19;

// A line of the table's form, 21 characters or a half space and 20 (21
// bytes either way), whose
// text is centred on the 320 columns with the 14-pixel font: a text of k
// characters must begin at column 160 - 7k, so it follows (23 - k) / 2
// blanks when k is odd and a half space and (22 - k) / 2 blanks when k is
// even; blanks, which draw nothing, fill the rest. The pieces are put
// together in capitals, the only letters the font has.
class CentredLine {
 public:
  consteval CentredLine(std::initializer_list<std::string_view> pieces) {
    std::size_t length = 0;
    for (const std::string_view piece : pieces) length += piece.size();
    if (length == 0 || length > kLongestCentredText) throw "a centred text has 1 to 19 characters";
    std::size_t blanks = (23 - length) / 2;
    if (length % 2 == 0) {
      line_.push(kHalfSpace);
      blanks = (22 - length) / 2;
    }
    for (std::size_t i = 0; i < blanks; ++i) line_.push(' ');
    for (const std::string_view piece : pieces) {
      for (const char c : piece) line_.push(to_upper(c));
    }
    while (line_.size() < kLineCharacters) line_.push(' ');
  }
  template <std::size_t N>
  consteval CentredLine(const char (&text)[N]) : CentredLine({std::string_view(text, N - 1)}) {}

  [[nodiscard]] constexpr std::string_view view() const { return line_.view(); }

 private:
  FixedText<kLineCharacters> line_;
};

// The lines shown one after another at the bottom of the screen. Entries 47
// and 48 show the same line, and so do 46 and 49.
extern const std::array<std::string_view, kLineCount> kLineTable;

}  // namespace demo
