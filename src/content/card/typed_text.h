#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// Where a piece of a card's text was typed: its file and line (from 1).
struct LineSource {
  std::string file;
  int line = 0;
};

// One character of a text as typed: its Unicode code point, its column,
// counted in characters from 1, and where its bytes begin in the text.
struct TypedCharacter {
  char32_t code = 0;
  int column = 0;
  std::size_t byte = 0;
};

// "card/lines.txt:7:5: ", the start of a message about one place of a text.
std::string place_of(const LineSource& where, int column);

// The characters of UTF-8 text. Throws BuildError naming the column of the
// first byte that does not begin or continue a UTF-8 character.
std::vector<TypedCharacter> typed_characters(std::string_view utf8, const LineSource& where);

// A character as a person would recognise it in a message: "é" (U+00E9) for
// one that can be shown, its code and name for a control character.
std::string character_name(char32_t code);

}  // namespace content
